; A small operating system in a 4 KiB ROM at F000 (6502), as a home computer's kernel is
; built. Idioms:
; - system calls by BRK with a function byte after it: the IRQ/BRK handler tells a BRK from
;   an interrupt by the B flag on the stack, reads the byte behind the BRK through the
;   stacked return address and dispatches through split low and high tables; the handler
;   returns by RTI, which steps over the byte
; - RAM vectors (IRQ, BRK, NMI, character out, character in) filled at reset from a ROM
;   table by a copy loop, and used through JMP (vector)
; - calls followed by a two-byte parameter (a text's address) that the routine steps over:
;   it saves the registers, reads its return address on the stack and adds two to it
; - an entry table of JMP instructions at fixed addresses at the top, which nothing in the
;   ROM calls: the interface for programs
; - texts with a zero at the end, a table of hex digits, a keyboard matrix table, a warm
;   start beside the cold start

.setcpu "6502"

KBD_ROW   = $DC00
KBD_COL   = $DC01
ACIA_DATA = $DE00
ACIA_STAT = $DE01
SCREEN    = $0400

; The RAM vectors, in the order of their table.
IRQV      = $0300
BRKV      = $0302
NMIV      = $0304
OUTV      = $0306
INV       = $0308

; The system calls (the byte after BRK).
SYS_PUTC  = 0
SYS_GETC  = 1
SYS_HEX   = 2
SYS_LINE  = 3
SYS_TIME  = 4

.zeropage
ptr:    .res 2
text:   .res 2
jump:   .res 2
column: .res 1
row:    .res 1
hold:   .res 1
ticks:  .res 3
line:   .res 40

.segment "CODE"
cold:   sei
        cld
        ldx #$FF
        txs
        ldx #vectors_end - vectors - 1
@copy:  lda vectors,x
        sta IRQV,x
        dex
        bpl @copy
        lda #0
        sta ticks
        sta ticks+1
        sta ticks+2
        jsr clear
        cli
warm:   ldx #$FF
        txs
        jsr show
        .addr msg_banner
prompt: jsr show
        .addr msg_prompt
        brk
        .byte SYS_LINE
        lda line
        beq prompt
        cmp #'T'
        bne @hex
        brk
        .byte SYS_TIME
        jmp prompt
@hex:   cmp #'H'
        bne @what
        lda line+1
        brk
        .byte SYS_HEX
        jmp prompt
@what:  jsr show
        .addr msg_what
        jmp prompt

; Prints the zero-ended text whose address follows the call; all registers kept.
show:   php
        pha
        txa
        pha
        tya
        pha
        tsx
        lda $0105,x
        sta ptr
        clc
        adc #2
        sta $0105,x
        lda $0106,x
        sta ptr+1
        adc #0
        sta $0106,x
        ldy #1
        lda (ptr),y
        sta text
        iny
        lda (ptr),y
        sta text+1
        ldy #0
@next:  lda (text),y
        beq @done
        jsr chrout
        iny
        bne @next
@done:  pla
        tay
        pla
        tax
        pla
        plp
        rts

chrout: jmp (OUTV)
chrin:  jmp (INV)

; Clears the screen and puts the cursor home.
clear:  lda #' '
        ldx #0
@fill:  sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+$2E8,x
        inx
        bne @fill
        stx column
        stx row
        rts

; The screen's character output: A at the cursor, CR to the next row.
screen_out:
        cmp #13
        beq @newline
        pha
        lda row
        asl a
        tax
        lda rowaddr,x
        sta ptr
        lda rowaddr+1,x
        sta ptr+1
        pla
        ldy column
        sta (ptr),y
        iny
        cpy #40
        bcc @same
@newline:
        ldy #0
        inc row
        lda row
        cmp #25
        bcc @same
        jsr clear
        ldy #0
@same:  sty column
        rts

; The keyboard's character input: scans the matrix until a key is down.
kbd_in: ldx #7
@row:   lda rowmask,x
        sta KBD_ROW
        lda KBD_COL
        cmp #$FF
        bne @found
        dex
        bpl @row
        bmi kbd_in
@found: ldy #0
@bit:   lsr a
        bcc @key
        iny
        bne @bit
@key:   txa
        asl a
        asl a
        asl a
        sta hold
        tya
        ora hold
        tax
        lda keymap,x
        rts

; The serial port's character output, when a program points OUTV here.
serial_out:
        pha
@wait:  lda ACIA_STAT
        and #$10
        beq @wait
        pla
        sta ACIA_DATA
        rts

; Interrupts and BRK enter here; a BRK goes on through BRKV, an interrupt through IRQV.
irq_brk:
        pha
        txa
        pha
        tsx
        lda $0103,x
        and #$10
        bne @brk
        jmp (IRQV)
@brk:   jmp (BRKV)

; The timer interrupt counts ticks.
tick:   inc ticks
        bne @out
        inc ticks+1
        bne @out
        inc ticks+2
@out:   pla
        tax
        pla
        rti

; The system call: the byte behind the BRK picks the routine.
syscall:
        sec
        lda $0104,x
        sbc #1
        sta ptr
        lda $0105,x
        sbc #0
        sta ptr+1
        ldy #0
        lda (ptr),y
        cmp #SYSCALLS
        bcs @bad
        tay
        lda sys_lo,y
        sta jump
        lda sys_hi,y
        sta jump+1
        pla
        tax
        pla
        jmp (jump)
@bad:   pla
        tax
        pla
        rti

sys_putc:
        jsr chrout
        rti

sys_getc:
        jsr chrin
        rti

; A as two hex digits.
sys_hex:
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda hexdigits,x
        jsr chrout
        pla
        and #$0F
        tax
        lda hexdigits,x
        jsr chrout
        rti

; A line into the buffer, ended by CR, with a zero after it.
sys_line:
        ldy #0
@key:   jsr chrin
        cmp #13
        beq @end
        sta line,y
        jsr chrout
        iny
        cpy #39
        bcc @key
@end:   lda #0
        sta line,y
        lda #13
        jsr chrout
        rti

; The ticks as six hex digits.
sys_time:
        ldx #2
@byte:  lda ticks,x
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda hexdigits,y
        jsr chrout
        pla
        and #$0F
        tay
        lda hexdigits,y
        jsr chrout
        dex
        bpl @byte
        rti

nmi:    jmp (NMIV)

; The NMI does nothing but return.
nmi_rti:
        rti

.segment "RODATA"
vectors:
        .addr tick, syscall, nmi_rti, screen_out, kbd_in
vectors_end:

sys_lo: .lobytes sys_putc, sys_getc, sys_hex, sys_line, sys_time
sys_hi: .hibytes sys_putc, sys_getc, sys_hex, sys_line, sys_time
SYSCALLS = sys_hi - sys_lo

rowaddr:
        .repeat 25, i
        .addr SCREEN + 40 * i
        .endrepeat
rowmask:
        .byte $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F
keymap:
        .byte "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ,.", 13, "-+*/=()<>"
        .byte "!?:;", 8, 27, 9, 0
hexdigits:
        .byte "0123456789ABCDEF"
msg_banner:
        .byte "TINY OS 1.2", 13, 0
msg_prompt:
        .byte 13, "> ", 0
msg_what:
        .byte "WHAT?", 13, 0

; The entries for programs, at fixed places: they stay where they are from one version of
; the ROM to the next.
.segment "ENTRIES"
k_putc: jmp chrout
k_getc: jmp chrin
k_show: jmp show
k_clear:
        jmp clear
k_warm: jmp warm
k_serial:
        jmp serial_out

.segment "VECTORS"
        .addr nmi, cold, irq_brk
