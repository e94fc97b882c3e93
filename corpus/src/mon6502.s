; A machine-language monitor in a 2 KiB ROM at F800 (6502). Idioms: command letters with a
; push-and-return dispatch table (words holding the address minus one), texts whose last
; character has the high bit set, a print routine that takes the text after its JSR, the BIT
; skip over the next instruction, a split low/high table of handlers, fills of FF between
; routines, RAM vectors for the interrupts, and the cold start in the middle of the ROM.

ACIA_DATA   = $D000
ACIA_STATUS = $D001
IRQVEC      = $0300
NMIVEC      = $0302
INBUF       = $0200

.zeropage
ptr:    .res 2
addr:   .res 2
count:  .res 1
value:  .res 1

.segment "TABLES"
; The command letters; their index selects the handler.
cmdkeys:
        .byte "DMGXRF:?"
NCMDS   = * - cmdkeys
; Handlers minus one: pushed and entered by RTS.
cmdtab:
        .word cmd_dump-1, cmd_mem-1, cmd_go-1, cmd_exit-1
        .word cmd_regs-1, cmd_fill-1, cmd_store-1, cmd_help-1
; Messages, the last character with bit 7 set.
msgtab:
        .addr msg_banner, msg_what, msg_regs, msg_help
msg_banner:
        .byte "MON 1.2", $0D, 'R'|$80
msg_what:
        .byte "WHAT", '?'|$80
msg_regs:
        .byte "  PC  A  X  Y  S", $0D|$80
msg_help:
        .byte "D M G X R F : ", '?'|$80
hexdigits:
        .byte "0123456789ABCDEF"
; Low and high bytes of the handlers for the control keys.
ctl_lo: .lobytes ctl_bell, ctl_back, ctl_tab, ctl_line
ctl_hi: .hibytes ctl_bell, ctl_back, ctl_tab, ctl_line
        .res 32, $FF

.code
; Character output: waits for the transmitter.
putc:   pha
@wait:  lda ACIA_STATUS
        and #$10
        beq @wait
        pla
        sta ACIA_DATA
        rts

; Character input: waits for the receiver; control keys go through the split table.
getc:   lda ACIA_STATUS
        and #$08
        beq getc
        lda ACIA_DATA
        cmp #4
        bcs @done
        tax
        lda ctl_lo,x
        sta ptr
        lda ctl_hi,x
        sta ptr+1
        jmp (ptr)
@done:  rts

ctl_bell:
        lda #$07
        jmp putc
ctl_back:
        lda #$08
        jsr putc
        lda #' '
        jsr putc
        lda #$08
        jmp putc
ctl_tab:
        ldx #4
@sp:    lda #' '
        jsr putc
        dex
        bne @sp
        rts
ctl_line:
        lda #$0D
        jmp putc
        .res 12, $FF

; Prints the message with index X: the last character has bit 7 set.
putmsg: txa
        asl a
        tax
        lda msgtab,x
        sta ptr
        lda msgtab+1,x
        sta ptr+1
        ldy #0
@next:  lda (ptr),y
        pha
        and #$7F
        jsr putc
        iny
        pla
        bpl @next
        rts

; Prints the text that follows the JSR up to its zero byte and returns behind it.
primm:  pla
        sta ptr
        pla
        sta ptr+1
        ldy #0
@next:  inc ptr
        bne @load
        inc ptr+1
@load:  lda (ptr),y
        beq @end
        jsr putc
        jmp @next
@end:   lda ptr+1
        pha
        lda ptr
        pha
        rts

; Prints A as two hex digits.
puthex: pha
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda hexdigits,x
        jsr putc
        pla
        and #$0F
        tax
        lda hexdigits,x
        jmp putc

; Reads up to four hex digits into addr; carry set when none came.
gethex: lda #0
        sta addr
        sta addr+1
        sta count
@digit: jsr getc
        ldx #15
@find:  cmp hexdigits,x
        beq @found
        dex
        bpl @find
        lda count
        cmp #1
        rts
@found: txa
        ldx #4
@shift: asl addr
        rol addr+1
        dex
        bne @shift
        ora addr
        sta addr
        inc count
        bne @digit
        .res 20, $FF

; Error entries: each loads its code and skips the next load with a BIT absolute.
err_syntax:
        lda #1
        .byte $2C
err_range:
        lda #2
        .byte $2C
err_memory:
        lda #3
        sta value
        jsr primm
        .byte $0D, "ERROR ", 0
        lda value
        jsr puthex
        jmp main

        .res 16, $FF

; Cold start: the reset vector lands here, in the middle of the ROM.
reset:  sei
        cld
        ldx #$FF
        txs
        lda #<irq_default
        sta IRQVEC
        lda #>irq_default
        sta IRQVEC+1
        lda #<nmi_default
        sta NMIVEC
        lda #>nmi_default
        sta NMIVEC+1
        ldx #0
        jsr putmsg
        cli
main:   jsr primm
        .byte $0D, "* ", 0
        jsr getc
        ldx #NCMDS-1
@find:  cmp cmdkeys,x
        beq dispatch
        dex
        bpl @find
        ldx #1
        jsr putmsg
        jmp main

; Enters the handler of command X by pushing its address minus one and returning.
dispatch:
        txa
        asl a
        tax
        lda cmdtab+1,x
        pha
        lda cmdtab,x
        pha
        rts

cmd_dump:
        jsr gethex
        bcc @start
        jmp err_syntax
@start: ldy #0
@line:  lda addr+1
        jsr puthex
        lda addr
        jsr puthex
@byte:  lda #' '
        jsr putc
        lda (addr),y
        jsr puthex
        iny
        tya
        and #7
        bne @byte
        lda #$0D
        jsr putc
        cpy #64
        bne @line
        jmp main

cmd_mem:
        jsr gethex
        bcc @get
        jmp err_range
@get:   jsr getc
        ldy #0
        sta (addr),y
        jmp main

cmd_go: jsr gethex
        bcs @bad
        jmp (addr)
@bad:   jmp err_syntax

cmd_exit:
        jmp (IRQVEC)

cmd_regs:
        ldx #2
        jsr putmsg
        tsx
        txa
        jsr puthex
        jmp main

cmd_fill:
        jsr gethex
        bcs @bad
        ldy #0
        lda value
@loop:  sta (addr),y
        iny
        bne @loop
        jmp main
@bad:   jmp err_memory

cmd_store:
        jsr gethex
        lda addr
        ldy #0
        sta (ptr),y
        jmp main

cmd_help:
        ldx #3
        jsr putmsg
        jmp main

        .res 24, $FF

irq_default:
        pha
        txa
        pha
        tsx
        lda $0103,x
        and #$10
        bne @brk
        pla
        tax
        pla
        rti
@brk:   jmp main

nmi_default:
        rti

irq:    jmp (IRQVEC)
nmi:    jmp (NMIVEC)

.segment "VECTORS"
        .addr nmi, reset, irq
