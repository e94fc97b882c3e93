; Firmware of a keypad and display controller on a 740-family chip, 4 KiB at F000. Idioms:
; the 740's vector table at FFDC-FFFD (BRK lowest, RESET at FFFC), special-page routines at
; FF00 called with the two-byte JSR \$FFxx, bit branches on A and on zero page, SEB/CLB and
; LDM, a command table of routine addresses entered through JMP (zp), a table of pointers to
; texts, segment patterns and a bit-reversal table (bitmaps), and fills of FF and 00.

.include "m740.inc"

; Special function registers of the chip (zero page 00-3F).
P0      = $00
P0D     = $01
P1      = $02
P1D     = $03
P2      = $04
SIODAT  = $18
SIOSTS  = $19
T1      = $24
TMODE   = $28
IREQ1   = $3C
ICON1   = $3E

.zeropage
flags:  .res 1          ; bit 0 key down, bit 1 tick, bit 2 busy, bit 7 error
key:    .res 1
digit:  .res 1
ticks:  .res 2
vec:    .res 2
shadow: .res 4
tmp:    .res 1

.code
reset:  sei
        cld
        ldx #$FF
        txs
        ldm $00, P0
        ldm $FF, P0D
        ldm $0F, P1D
        ldm $40, TMODE
        ldm $C0, T1
        lda #0
        ldx #vec - flags + 4 + 1
@clear: sta flags,x
        dex
        bpl @clear
        seb_zp 5, ICON1
        cli
        spcall sp_init_display

main:   bbc_zp 1, flags, @nokeytick
        clb_zp 1, flags
        jsr scan_keys
@nokeytick:
        bbs_zp 0, flags, @key
        bbs_zp 7, flags, @error
        jsr refresh
        bra main
@key:   clb_zp 0, flags
        lda key
        cmp #NCMDS
        bcs @error
        asl a
        tax
        lda cmdtab,x
        sta vec
        lda cmdtab+1,x
        sta vec+1
        jmp_zpi vec
@error: clb_zp 7, flags
        ldx #2
        jsr show_text
        bra main

; Scans the key matrix: four rows on P1, columns read from P2.
scan_keys:
        ldx #3
@row:   lda rowmask,x
        sta P1
        spcall sp_delay
        lda P2
        bbc_a 0, @col0
        bbc_a 1, @col1
        bbc_a 2, @col2
        bbc_a 3, @col3
        dex
        bpl @row
        rts
@col0:  lda #0
        .byte $2C
@col1:  lda #1
        .byte $2C
@col2:  lda #2
        .byte $2C
@col3:  lda #3
        sta tmp
        txa
        asl a
        asl a
        ora tmp
        tay
        lda keycodes,y
        sta key
        seb_zp 0, flags
        rts

; Shows the four digits of the shadow on the display, one per call.
refresh:
        inc digit
        lda digit
        and #3
        sta digit
        tax
        lda shadow,x
        and #$0F
        tay
        lda segments,y
        spcall sp_out_segments
        rts

; Shows text X (an index into the text table) as far as it goes.
show_text:
        txa
        asl a
        tax
        lda texts,x
        sta vec
        lda texts+1,x
        sta vec+1
        ldy #0
@next:  lda (vec),y
        beq @done
        jsr put_serial
        iny
        bne @next
@done:  rts

; Sends A on the serial line when the transmitter is free.
put_serial:
        pha
@wait:  lda SIOSTS
        bbc_a 0, @wait
        pla
        sta SIODAT
        rts

cmd_count:
        inc shadow
        bne @done
        inc shadow+1
@done:  jmp main
cmd_clear:
        lda #0
        sta shadow
        sta shadow+1
        sta shadow+2
        sta shadow+3
        jmp main
cmd_invert:
        com shadow
        com shadow+1
        jmp main
cmd_hello:
        ldx #0
        jsr show_text
        jmp main
cmd_version:
        ldx #1
        jsr show_text
        jmp main
cmd_reverse:
        ldy shadow
        lda bitrev,y
        sta shadow
        jmp main
cmd_mul:
        lda shadow
        ldx #8
        lda #0
@loop:  lsr shadow+1
        bcc @skip
        clc
        adc shadow
@skip:  ror a
        ror shadow+2
        dex
        bne @loop
        sta shadow+3
        jmp main
cmd_busy:
        seb_zp 2, flags
        jsr_zpi vec
        clb_zp 2, flags
        jmp main

        .res 16, $00

; Timer 1: counts ticks and asks for a key scan every fourth.
irq_timer1:
        pha
        inc ticks
        bne @low
        inc ticks+1
@low:   lda ticks
        and #3
        bne @out
        seb_zp 1, flags
@out:   clb_zp 4, IREQ1
        pla
        rti

; Serial receive: a byte with bit 7 set is an error report.
irq_serial:
        pha
        lda SIODAT
        bbs_a 7, @bad
        and #$0F
        sta key
        seb_zp 0, flags
        pla
        rti
@bad:   seb_zp 7, flags
        pla
        rti

; INT0: a power-fail warning stops the chip until reset.
irq_int0:
        sei
        ldm $00, P0
        lda #$FF
        sta P0D
@halt:  bra @halt

; Unused sources and BRK return at once.
irq_none:
        rti

.rodata
NCMDS   = 8
cmdtab: .addr cmd_count, cmd_clear, cmd_invert, cmd_hello
        .addr cmd_version, cmd_reverse, cmd_mul, cmd_busy
texts:  .addr text_hello, text_version, text_error
text_hello:
        .asciiz "HELLO"
text_version:
        .byte "KEYPAD V2.07", $0D, $0A, 0
text_error:
        .asciiz "ERR"
rowmask:
        .byte $0E, $0D, $0B, $07
keycodes:
        .byte 1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 14, 0, 15, 13
; Segment patterns of the digits 0-F (bit 0 segment a ... bit 6 segment g).
segments:
        .byte $3F, $06, $5B, $4F, $66, $6D, $7D, $07
        .byte $7F, $6F, $77, $7C, $39, $5E, $79, $71
        .res 8, $00
; Each byte with its bits in reverse order.
bitrev:
        .repeat 256, i
        high_half .set ((i & 1) << 7) | ((i & 2) << 5) | ((i & 4) << 3) | ((i & 8) << 1)
        .byte high_half | ((i & 16) >> 1) | ((i & 32) >> 3) | ((i & 64) >> 5) | ((i & 128) >> 7)
        .endrepeat

.segment "SPECIAL"
; Routines of the special page, entered with the two-byte JSR \$FFxx.
sp_delay:
        ldy #40
@loop:  dey
        bne @loop
        rts
sp_init_display:
        lda #0
        sta P0
        ldx #3
@clear: sta shadow,x
        dex
        bpl @clear
        rts
sp_out_segments:
        ldx #0
        stx P0
        sta P1
        lda digit
        tax
        lda digitbit,x
        sta P0
        rts
digitbit:
        .byte $01, $02, $04, $08

.segment "VECTORS"
; 740 family vector table, lowest priority first: BRK, then the sources, INT0, RESET.
        .addr irq_none          ; FFDC BRK instruction
        .addr irq_none          ; FFDE A-D converter
        .addr irq_none          ; FFE0 reserved
        .addr irq_none          ; FFE2 INT3
        .addr irq_none          ; FFE4 INT2
        .addr irq_none          ; FFE6 INT1
        .addr irq_none          ; FFE8 CNTR1
        .addr irq_none          ; FFEA CNTR0
        .addr irq_none          ; FFEC timer 2
        .addr irq_timer1        ; FFEE timer 1
        .addr irq_none          ; FFF0 timer Y
        .addr irq_none          ; FFF2 timer X
        .addr irq_serial        ; FFF4 serial transmit
        .addr irq_serial        ; FFF6 serial receive
        .word $FFFF             ; FFF8 reserved
        .addr irq_int0          ; FFFA INT0
        .addr reset             ; FFFC RESET
