; A controller ROM of 2 KiB at F800 (6502) that runs its application as byte code. Idioms:
; - a power-on self test of the processor: many short tests chained by JMP, each ending in a
;   branch to a trap that stops with the test's number, the last one jumping on to the start
; - a byte-code interpreter: tokens from 16'80 up pick their handler from split low and high
;   tables read with a base below the tables (the token's bias), each handler ends by
;   jumping back to the fetch; the byte code itself as data, with inline operands
; - a stack of two-byte values in zero page, indexed by X
; - fill of 00 between the tables and the vectors

.setcpu "6502"

PORT_OUT  = $C000
PORT_IN   = $C001
LEDS      = $C002

T_PUSH    = $80
T_ADD     = $81
T_SUB     = $82
T_DUP     = $83
T_DROP    = $84
T_OUT     = $85
T_IN      = $86
T_JUMP    = $87
T_JZ      = $88
T_CALL    = $89
T_RET     = $8A
T_HALT    = $8B

.zeropage
ip:     .res 2
work:   .res 2
code:   .res 1
rsp:    .res 1
vstack: .res 32
rstack: .res 16

.segment "CODE"
reset:  sei
        cld
        ldx #$FF
        txs
        jmp test_1

; The self test: each test runs on into the next, or stops at the trap with its number in A.
test_1: lda #$55
        cmp #$55
        beq @ok
        lda #1
        jmp trap
@ok:    jmp test_2

test_2: lda #$80
        clc
        adc #$80
        bcc @bad
        bne @bad
        bvc @bad
        jmp test_3
@bad:   lda #2
        jmp trap

test_3: sec
        lda #$10
        sbc #$11
        bcs @bad
        cmp #$FF
        bne @bad
        jmp test_4
@bad:   lda #3
        jmp trap

test_4: ldx #0
        ldy #0
@loop:  inx
        iny
        bne @loop
        cpx #0
        bne @bad
        jmp test_5
@bad:   lda #4
        jmp trap

test_5: lda #$AA
        sta work
        lsr work
        lda work
        cmp #$55
        bne @bad
        rol work
        lda work
        cmp #$AA
        bne @bad
        jmp test_6
@bad:   lda #5
        jmp trap

test_6: lda #$5A
        pha
        lda #0
        pla
        cmp #$5A
        bne @bad
        jmp run
@bad:   lda #6
        jmp trap

; Shows the number of the failed test on the LEDs, for ever.
trap:   sta LEDS
@stop:  jmp @stop

; Runs the application's byte code.
run:    lda #<program
        sta ip
        lda #>program
        sta ip+1
        ldx #0
        stx rsp
next:   ldy #0
        lda (ip),y
        inc ip
        bne @same
        inc ip+1
@same:  cmp #T_HALT + 1
        bcs bad_token
        cmp #T_PUSH
        bcc bad_token
        tay
        lda handler_lo - T_PUSH,y
        sta work
        lda handler_hi - T_PUSH,y
        sta work+1
        jmp (work)
bad_token:
        lda #$FF
        jmp trap

; The word after the token, into work; ip steps over it.
operand:
        ldy #0
        lda (ip),y
        sta work
        iny
        lda (ip),y
        sta work+1
        lda ip
        clc
        adc #2
        sta ip
        bcc @out
        inc ip+1
@out:   rts

h_push: jsr operand
        lda work
        sta vstack,x
        lda work+1
        sta vstack+1,x
        inx
        inx
        jmp next

h_add:  clc
        lda vstack-4,x
        adc vstack-2,x
        sta vstack-4,x
        lda vstack-3,x
        adc vstack-1,x
        sta vstack-3,x
        dex
        dex
        jmp next

h_sub:  sec
        lda vstack-4,x
        sbc vstack-2,x
        sta vstack-4,x
        lda vstack-3,x
        sbc vstack-1,x
        sta vstack-3,x
        dex
        dex
        jmp next

h_dup:  lda vstack-2,x
        sta vstack,x
        lda vstack-1,x
        sta vstack+1,x
        inx
        inx
        jmp next

h_drop: dex
        dex
        jmp next

h_out:  lda vstack-2,x
        sta PORT_OUT
        dex
        dex
        jmp next

h_in:   lda PORT_IN
        sta vstack,x
        lda #0
        sta vstack+1,x
        inx
        inx
        jmp next

h_jump: jsr operand
goto:   lda work
        sta ip
        lda work+1
        sta ip+1
        jmp next

h_jz:   jsr operand
        dex
        dex
        lda vstack,x
        ora vstack+1,x
        beq goto
        jmp next

h_call: jsr operand
        ldy rsp
        lda ip
        sta rstack,y
        lda ip+1
        sta rstack+1,y
        iny
        iny
        sty rsp
        jmp goto

h_ret:  ldy rsp
        dey
        dey
        sty rsp
        lda rstack,y
        sta ip
        lda rstack+1,y
        sta ip+1
        jmp next

h_halt: jmp h_halt

irq:    rti

.segment "RODATA"
handler_lo:
        .lobytes h_push, h_add, h_sub, h_dup, h_drop, h_out, h_in, h_jump, h_jz, h_call
        .lobytes h_ret, h_halt
handler_hi:
        .hibytes h_push, h_add, h_sub, h_dup, h_drop, h_out, h_in, h_jump, h_jz, h_call
        .hibytes h_ret, h_halt

; The application: reads the port, adds one, writes it back until the port reads zero.
program:
        .byte T_PUSH
        .word 1
        .byte T_OUT
@loop:  .byte T_IN, T_DUP, T_JZ
        .word @done
        .byte T_CALL
        .word increment
        .byte T_OUT, T_JUMP
        .word @loop
@done:  .byte T_DROP, T_PUSH
        .word $FF
        .byte T_OUT, T_HALT
increment:
        .byte T_PUSH
        .word 1
        .byte T_ADD, T_RET

.segment "VECTORS"
        .addr irq, reset, irq
