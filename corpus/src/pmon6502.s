; A small computer's ROM of 4 KiB at F000 (6502): a monitor and an interpreter of 16-bit
; register operations. Idioms:
; - the monitor's commands found by their letter in a text, their routines all in one page:
;   the page pushed as a constant, the routine's low byte minus one from a table of bytes,
;   entered by RTS
; - the interpreter entered by JSR with its byte code behind the call: it pulls the return
;   address, runs the bytes (an operation in the high nibble, a register in the low one) and
;   returns behind them; its operations lie in one page too, each byte of its table the low
;   byte of an operation, the page stored to the pointer as a constant, JMP (pointer)
; - texts with bit 7 set on their last letter, a table of register names
; - BRK enters the monitor, which shows the registers; IRQ tells BRK by the B flag
; - the vectors at FFFA; fill of FF

.setcpu "6502"

ACIA_DATA = $A000
ACIA_STAT = $A001
ACIA_CMD  = $A002
ACIA_CTL  = $A003
LINE      = $0200

.zeropage
regs:   .res 32         ; the interpreter's sixteen registers R0-R15
ipc:    .res 2          ; its program counter
opvec:  .res 2
addr:   .res 2
last:   .res 2
value:  .res 2
mode:   .res 1
ypos:   .res 1
save_a: .res 1
save_x: .res 1
save_y: .res 1
save_p: .res 1
save_s: .res 1
save_pc: .res 2

.segment "CODE"
reset:  cld
        sei
        ldx #$FF
        txs
        lda #$1F
        sta ACIA_CTL
        lda #$0B
        sta ACIA_CMD
        ldx #<txt_hello
        ldy #>txt_hello
        jsr puts
        ; the interpreter clears memory for the monitor: R1 = 0200, R2 = 0, 256 bytes
        jsr r16
        .byte $11, <LINE, >LINE         ; SET R1,0200
        .byte $12, $00, $00             ; SET R2,0000
        .byte $13, $00, $01             ; SET R3,0100
        .byte $22                       ; LD R2
        .byte $51                       ; ST @R1
        .byte $F3                       ; DCR R3
        .byte $43                       ; BNZ R3
        .byte <-4
        .byte $00                       ; RTN
        cli

; The command loop: a line, then a command per letter.
prompt: lda #13
        jsr putc
        lda #'*'
        jsr putc
        jsr getline
        ldy #0
        sty mode
next:   jsr skip
        beq prompt
        ldx #NCMDS - 1
@find:  cmp cmdchars,x
        beq @found
        dex
        bpl @find
        jsr error
        jmp prompt
@found: jsr dispatch
        jmp next

; Enters the command's routine: its page, then its low byte minus one, and RTS.
dispatch:
        lda #>cmd_page
        pha
        lda cmdlow,x
        pha
        iny
        rts

NCMDS = 8
cmdchars:
        .byte ".:RGMXDL"
cmdlow: .byte <(c_range - 1), <(c_store - 1), <(c_regs - 1), <(c_go - 1)
        .byte <(c_move - 1), <(c_exec - 1), <(c_dump - 1), <(c_load - 1)

; Reads a line into LINE, up to a return; backspace deletes.
getline:
        ldx #0
@loop:  jsr getc
        cmp #8
        beq @back
        cmp #13
        beq @done
        cpx #79
        bcs @loop
        sta LINE,x
        inx
        jsr putc
        jmp @loop
@back:  txa
        beq @loop
        dex
        lda #8
        jsr putc
        jmp @loop
@done:  lda #0
        sta LINE,x
        rts

; The next character of the line that is not a space, upper case; Z at the end.
skip:   lda LINE,y
        beq @end
        cmp #' '
        bne @char
        iny
        bne skip
@char:  cmp #'a'
        bcc @ok
        and #$DF
@ok:    cmp #0
@end:   rts

; A hex number from the line into value; C clear when one was there.
gethex: lda #0
        sta value
        sta value+1
        sta mode
@digit: lda LINE,y
        eor #'0'
        cmp #10
        bcc @num
        and #$DF
        adc #$88
        cmp #$FA
        bcc @done
        and #$0F
@num:   ldx #4
@shift: asl value
        rol value+1
        dex
        bne @shift
        ora value
        sta value
        inc mode
        iny
        bne @digit
@done:  lda mode
        cmp #1
        rts

getc:   lda ACIA_STAT
        and #$08
        beq getc
        lda ACIA_DATA
        and #$7F
        rts

putc:   pha
@wait:  lda ACIA_STAT
        and #$10
        beq @wait
        pla
        sta ACIA_DATA
        rts

; A text at Y:X, its last letter with bit 7 set.
puts:   stx opvec
        sty opvec+1
        ldy #0
@loop:  lda (opvec),y
        php
        and #$7F
        jsr putc
        iny
        plp
        bpl @loop
        rts

puthex: pha
        lsr a
        lsr a
        lsr a
        lsr a
        jsr @nib
        pla
        and #$0F
@nib:   ora #'0'
        cmp #'9' + 1
        bcc @out
        adc #6
@out:   jmp putc

putaddr:
        lda addr+1
        jsr puthex
        lda addr
        jmp puthex

; BRK: the registers saved, then the monitor. IRQ without B goes to the RAM vector.
irq:    sta save_a
        pla
        pha
        and #$10
        bne on_brk
        lda save_a
        jmp ($0300)
on_brk: stx save_x
        sty save_y
        pla
        sta save_p
        pla
        sec
        sbc #2
        sta save_pc
        pla
        sbc #0
        sta save_pc+1
        tsx
        stx save_s
        cli
        jsr show_regs
        jmp prompt

show_regs:
        lda #13
        jsr putc
        ldx #0
@loop:  lda regnames,x
        jsr putc
        lda #'='
        jsr putc
        lda save_a,x
        jsr puthex
        lda #' '
        jsr putc
        inx
        cpx #5
        bcc @loop
        lda save_pc+1
        jsr puthex
        lda save_pc
        jmp puthex

regnames:
        .byte "AXYPS"

nmi:    rti

; The interpreter: the byte code follows the JSR; on RTN the code goes on behind it.
r16:    sta save_a
        stx save_x
        sty save_y
        pla
        sta ipc
        pla
        sta ipc+1
r16_step:
        jsr fetch
        pha
        and #$0F
        asl a
        tax
        pla
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda optable,y
        sta opvec
        lda #>op_page
        sta opvec+1
        jmp (opvec)

; The next byte of the byte code.
fetch:  inc ipc
        bne @load
        inc ipc+1
@load:  ldy #0
        lda (ipc),y
        rts

optable:
        .byte <op_rtn, <op_set, <op_ld, <op_add, <op_bnz, <op_st, <op_sub, <op_inr
        .byte <op_cpr, <op_br, <op_ldi, <op_sti, <op_pop, <op_push, <op_inr, <op_dcr

.segment "CMDS"
cmd_page:
error:  ldx #<txt_error
        ldy #>txt_error
        jmp puts

; . and : and the other commands; each returns to the command loop by RTS.
c_range:
        jsr gethex
        bcc @bad
        lda value
        sta addr
        lda value+1
        sta addr+1
        jsr putaddr
        lda #'-'
        jsr putc
        ldx #0
        lda (addr,x)
        jmp puthex
@bad:   jmp error

c_store:
        jsr gethex
        bcc @done
        lda value
        ldx #0
        sta (addr,x)
        inc addr
        bne c_store
        inc addr+1
        bne c_store
@done:  rts

c_regs: jmp show_regs

c_go:   jsr gethex
        bcc @last
        lda value
        sta save_pc
        lda value+1
        sta save_pc+1
@last:  ldx save_s
        txs
        lda save_pc+1
        pha
        lda save_pc
        pha
        lda save_p
        pha
        lda save_a
        ldx save_x
        ldy save_y
        rti

c_move: jsr gethex
        lda value
        sta regs+2
        lda value+1
        sta regs+3
        jsr gethex
        lda value
        sta regs+4
        lda value+1
        sta regs+5
        jsr gethex
        lda value
        sta regs+6
        lda value+1
        sta regs+7
        sty ypos
        jsr r16
        .byte $21                       ; LD R1
        .byte $C0                       ; POP... the byte at @R1 into R0 (stepping R1)
        .byte $D2                       ; PUSH R0 at @R2 (stepping R2)
        .byte $F3                       ; DCR R3
        .byte $43                       ; BNZ R3
        .byte <-5
        .byte $00                       ; RTN
        ldy ypos
        rts

c_exec: jsr gethex
        bcc @bad
        lda value
        sta regs+30
        lda value+1
        sta regs+31
        sty ypos
        jsr @call
        ldy ypos
        rts
@call:  jmp (regs+30)
@bad:   jmp error

c_dump: jsr gethex
        bcc @bad
        lda value
        sta addr
        lda value+1
        sta addr+1
        ldx #8
@line:  lda #13
        jsr putc
        jsr putaddr
        ldy #0
@byte:  lda #' '
        jsr putc
        lda (addr),y
        jsr puthex
        iny
        cpy #8
        bcc @byte
        lda addr
        clc
        adc #8
        sta addr
        bcc @more
        inc addr+1
@more:  dex
        bne @line
        ldy ypos
        rts
@bad:   jmp error

c_load: jsr getc
        cmp #':'
        bne c_load
        jsr @byte
        tax
        beq @end
        jsr @byte
        sta addr+1
        jsr @byte
        sta addr
@data:  jsr @byte
        ldy #0
        sta (addr),y
        inc addr
        bne @next
        inc addr+1
@next:  dex
        bne @data
        jmp c_load
@end:   rts
@byte:  jsr getc
        jsr @nib
        asl a
        asl a
        asl a
        asl a
        sta value
        jsr getc
        jsr @nib
        ora value
        rts
@nib:   cmp #'A'
        bcc @dig
        sbc #7
@dig:   and #$0F
        rts

.segment "OPS"
op_page:
; The operations: X is the register times two, Y free; each goes on at the next byte.
op_rtn: lda ipc+1
        pha
        lda ipc
        pha
        lda save_a
        ldx save_x
        ldy save_y
        rts
op_set: jsr fetch
        sta regs,x
        jsr fetch
        sta regs+1,x
        jmp r16_step
op_ld:  lda regs,x
        sta regs
        lda regs+1,x
        sta regs+1
        jmp r16_step
op_st:  lda regs
        sta regs,x
        lda regs+1
        sta regs+1,x
        jmp r16_step
op_add: clc
        lda regs
        adc regs,x
        sta regs
        lda regs+1
        adc regs+1,x
        sta regs+1
        jmp r16_step
op_sub: sec
        lda regs
        sbc regs,x
        sta regs
        lda regs+1
        sbc regs+1,x
        sta regs+1
        jmp r16_step
op_inr: inc regs,x
        bne @done
        inc regs+1,x
@done:  jmp r16_step
op_dcr: lda regs,x
        bne @low
        dec regs+1,x
@low:   dec regs,x
        jmp r16_step
op_cpr: sec
        lda regs
        sbc regs,x
        lda regs+1
        sbc regs+1,x
        jmp r16_step
op_bnz: jsr fetch
        pha
        lda regs,x
        ora regs+1,x
        bne op_jump
        pla
        jmp r16_step
op_br:  jsr fetch
        pha
op_jump:
        pla
        clc
        adc ipc
        sta ipc
        bcc @done
        inc ipc+1
@done:  jmp r16_step
op_ldi: ldy #0
        lda (regs,x)
        sta regs
        sty regs+1
        jmp op_inr
op_sti: lda regs
        sta (regs,x)
        jmp op_inr
op_pop: lda (regs,x)
        sta regs
        jmp op_inr
op_push:
        lda regs
        sta (regs,x)
        jmp op_inr

.assert >(c_load - 1) = >cmd_page, error, "the commands leave their page"
.assert >op_push = >op_page, error, "the operations leave their page"

.segment "RODATA"
txt_hello:
        .byte 13, "PMON 1.", '2' | $80
txt_error:
        .byte " ", '?' | $80

.segment "VECTORS"
        .addr nmi
        .addr reset
        .addr irq
