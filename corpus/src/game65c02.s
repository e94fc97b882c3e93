; The system ROM of a small game console with a 65C02, 4 KiB at F000. Idioms: the ROM begins
; with a font (data that decodes as instructions), object handlers entered through
; JMP (table,X), the 65C02's BRA, STZ, PHX/PLX, TSB/TRB, bit branches (BBR/BBS) and RMB/SMB
; on flag bytes in zero page, texts ending in a zero byte, a sine table, inline data after a
; JSR (a sound routine that takes its notes from behind the call) and wide fills of FF.

.setcpu "65C02"

VIDEO   = $0400
SOUND   = $B000
JOY     = $B010
VSYNC   = $B011
NOBJ    = 16

.zeropage
sysflags:   .res 1      ; bit 0 vsync seen, bit 1 pause, bit 3 sound on, bit 7 demo
frame:      .res 1
ptr:        .res 2
src:        .res 2
objx:       .res NOBJ
objy:       .res NOBJ
objkind:    .res NOBJ
objtimer:   .res NOBJ
score:      .res 3
cursor:     .res 1
curobj:     .res 1
note:       .res 1

.segment "FONT"
; 8x8 character shapes of 96 printable characters, made from the code so every value occurs.
font:
        .repeat 96 * 8, i
        .byte <((i * 37) ^ (i >> 3) ^ $5A)
        .endrepeat

.code
reset:  sei
        cld
        ldx #$FF
        txs
        stz sysflags
        stz frame
        ldx #NOBJ - 1
@clear: stz objkind,x
        stz objtimer,x
        dex
        bpl @clear
        jsr cls
        ldx #0
        jsr print
        jsr tune
        .byte 12, 4, 16, 4, 19, 8, 0
        smb3 sysflags
        cli

mainloop:
        bbr0 sysflags, mainloop
        rmb0 sysflags
        bbs1 sysflags, @paused
        inc frame
        jsr read_joy
        jsr run_objects
        jsr draw_score
        bra mainloop
@paused:
        lda JOY
        bit #$80
        beq mainloop
        rmb1 sysflags
        bra mainloop

; Runs the handler of every live object through the table of handlers.
run_objects:
        ldx #NOBJ - 1
@next:  lda objkind,x
        beq @skip
        stx curobj
        asl a
        tax
        jsr @call
        ldx curobj
@skip:  dex
        bpl @next
        rts
@call:  jmp (objhandlers,x)

; Handlers: each takes its object from curobj, moves it in its own way and counts its timer
; down.
.macro mover dx, dy, next
        ldx curobj
        lda objx,x
        clc
        adc #dx
        sta objx,x
        lda objy,x
        clc
        adc #dy
        sta objy,x
        dec objtimer,x
        bne :+
        lda #next
        sta objkind,x
:       rts
.endmacro
obj_none:
        rts
obj_left:   mover $FF, 0, 2
obj_right:  mover 1, 0, 1
obj_up:     mover 0, $FF, 4
obj_down:   mover 0, 1, 3
obj_diag:   mover 1, 1, 6
obj_back:   mover $FF, $FF, 5
obj_wave:
        ldx curobj
        lda frame
        and #$3F
        tay
        lda sine,y
        sta objy,x
        inc objx,x
        rts
obj_blink:
        lda frame
        bit #8
        beq @off
        tsb sysflags
        rts
@off:   trb sysflags
        rts

; Reads the joystick into the cursor; fire starts a new object.
read_joy:
        lda JOY
        bit #1
        beq @noleft
        dec cursor
@noleft:
        bit #2
        beq @noright
        inc cursor
@noright:
        bit #$10
        beq @done
        ldx #NOBJ - 1
@free:  lda objkind,x
        beq @take
        dex
        bpl @free
        bra @done
@take:  lda cursor
        and #7
        inc a
        sta objkind,x
        lda #40
        sta objtimer,x
        lda cursor
        sta objx,x
        stz objy,x
@done:  rts

; Writes the three score bytes as six digits.
draw_score:
        ldx #2
        ldy #0
@byte:  lda score,x
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        ora #'0'
        sta VIDEO,y
        iny
        pla
        and #$0F
        ora #'0'
        sta VIDEO,y
        iny
        dex
        bpl @byte
        rts

; Clears the screen.
cls:    lda #<VIDEO
        sta ptr
        lda #>VIDEO
        sta ptr+1
        ldx #4
        lda #' '
        ldy #0
@loop:  sta (ptr),y
        iny
        bne @loop
        inc ptr+1
        dex
        bne @loop
        rts

; Prints text X of the text table at the top of the screen.
print:  lda texts,x
        sta src
        lda texts+1,x
        sta src+1
        ldy #0
@loop:  lda (src),y
        beq @done
        sta VIDEO,y
        iny
        bra @loop
@done:  rts

; Plays the notes (pitch, length) that follow the JSR, up to a zero pitch, and returns
; behind them.
tune:   pla
        sta src
        pla
        sta src+1
@next:  inc src
        bne @read
        inc src+1
@read:  lda (src)
        beq @end
        bbr3 sysflags, @mute
        tax
        lda pitches,x
        sta SOUND
@mute:  inc src
        bne @len
        inc src+1
@len:   lda (src)
        sta note
@wait:  dec note
        bne @wait
        bra @next
@end:   lda src+1
        pha
        lda src
        pha
        rts

        .res 64, $FF

irq:    pha
        phx
        lda VSYNC
        bpl @notv
        smb0 sysflags
@notv:  bbs7 sysflags, @demo
        plx
        pla
        rti
@demo:  inc score
        bne @out
        inc score+1
@out:   plx
        pla
        rti

nmi:    smb1 sysflags
        rti

.rodata
objhandlers:
        .addr obj_none, obj_left, obj_right, obj_up, obj_down
        .addr obj_diag, obj_back, obj_wave, obj_blink
texts:  .addr text_title, text_over, text_pause
text_title:
        .asciiz "STAR PATROL  (C) 1987"
text_over:
        .asciiz "GAME OVER"
text_pause:
        .asciiz "PAUSE"
pitches:
        .repeat 32, i
        .byte 255 - i * 7
        .endrepeat
sine:   .repeat 64, i
        .byte <(64 + ((i * (64 - i)) >> 4))
        .endrepeat
        .res 16, $00

.segment "VECTORS"
        .addr nmi, reset, irq
