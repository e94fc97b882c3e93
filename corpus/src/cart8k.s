; A home-computer cartridge, 8 KiB at 8000 (6502): the ROM begins with its cold and warm
; start addresses and a signature, holds a music player whose voices run through a table of
; routine addresses and a split low/high table of note handlers, pattern data, a screen
; text table whose entries end with bit 7 set, and the 00 fill of an unused ROM half.

BORDER  = $D020
SID     = $D400
CHROUT  = $FFD2
IRQVEC  = $0314
KERNAL_IRQ = $EA31

.zeropage
pos:    .res 3
tick:   .res 1
voice:  .res 1
pat:    .res 2
tmp:    .res 1

.segment "HEADER"
        .addr cold, warm
        .byte $C3, $C2, $CD, "80"       ; the signature the system looks for

.code
cold:   sei
        ldx #$FF
        txs
        cld
        lda #<play_irq
        sta IRQVEC
        lda #>play_irq
        sta IRQVEC+1
        ldx #$18
        lda #0
@sid:   sta SID,x
        dex
        bpl @sid
        lda #$0F
        sta SID+$18
        jsr title
        cli
warm:   jmp warm

; Prints the screen texts: each ends with bit 7 set on its last character.
title:  ldy #0
@next:  lda screen,y
        pha
        and #$7F
        jsr CHROUT
        iny
        pla
        bpl @next
        cmp #'.' | $80
        bne @next
        rts

play_irq:
        inc tick
        lda tick
        and #3
        bne @out
        ldx #2
@voice: stx voice
        txa
        asl a
        tay
        lda voice_routines,y
        sta pat
        lda voice_routines+1,y
        sta pat+1
        jsr @call
        ldx voice
        dex
        bpl @voice
@out:   jmp KERNAL_IRQ
@call:  jmp (pat)

voice_bass:
        ldy pos
        lda bass_pattern,y
        jmp note
voice_lead:
        ldy pos+1
        lda lead_pattern,y
        jmp note
voice_drum:
        ldy pos+2
        lda drum_pattern,y
        beq @rest
        lda #$81
        sta SID+$12
@rest:  rts

; Plays A: the low three bits pick a note handler from the split table.
note:   pha
        and #7
        tay
        lda note_lo,y
        sta pat
        lda note_hi,y
        sta pat+1
        pla
        lsr a
        lsr a
        lsr a
        jmp (pat)

n_rest: rts
n_c:    ldx #$11
        .byte $2C
n_d:    ldx #$13
        .byte $2C
n_e:    ldx #$15
        .byte $2C
n_f:    ldx #$17
        .byte $2C
n_g:    ldx #$19
        .byte $2C
n_a:    ldx #$1D
        .byte $2C
n_b:    ldx #$21
        stx SID+1
        sta SID
        lda #$21
        sta SID+4
        inc BORDER
        rts

.rodata
voice_routines:
        .addr voice_bass, voice_lead, voice_drum
note_lo:
        .lobytes n_rest, n_c, n_d, n_e, n_f, n_g, n_a, n_b
note_hi:
        .hibytes n_rest, n_c, n_d, n_e, n_f, n_g, n_a, n_b
screen:
        .byte "SPACE TUNE", $0D | $80
        .byte "PRESS FIRE", $0D | $80
        .byte "(C) 1984", '.' | $80
bass_pattern:
        .repeat 64, i
        .byte <((i * 5) & $3F | 1)
        .endrepeat
lead_pattern:
        .repeat 128, i
        .byte <((i * 13 + (i >> 2)) & $7F)
        .endrepeat
drum_pattern:
        .repeat 64, i
        .byte (i & 3) = 0
        .endrepeat
