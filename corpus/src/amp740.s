; Firmware of an audio amplifier's front panel on a 740-family chip, 8 KiB at E000. Idioms:
; - CLT, CLD, SEI at reset; WIT in the idle loop; a main loop that runs tasks from split
;   low and high tables through JMP (zp); a menu state machine whose handlers are words of a
;   table read by one index, also through JMP (zp)
; - special-page routines (I2C bit banging, delays, port pulses) called by JSR \$FFxx,
;   bit branches on A and zero page, SEB/CLB on port and flag bits, LDM, RRF
; - small tables right behind the routines that read them (volume steps, key codes, segment
;   patterns, tone curves), texts of a display with a length byte in front, a table of text
;   addresses
; - an infrared decoder in the capture interrupt, timer, serial and key interrupts, the
;   unused sources pointing to a shared RTI, the BRK word 16'FFFF; fill of FF

.include "m740.inc"

; Special function registers (zero page 00-3F).
P0      = $00           ; display segments
P0D     = $01
P1      = $02           ; display digits
P1D     = $03
P2      = $04           ; bit 0 SDA, bit 1 SCL, bit 4 mute relay, bit 5 power relay
P2D     = $05
P3      = $06           ; keys in
P3D     = $07
P4      = $08           ; bit 0 EEPROM select
P4D     = $09
SIO1CON = $1A
SIO1STS = $19
TB      = $18
ADL     = $35
ADCON   = $34
PRE12   = $20
T1      = $21
T2      = $22
TM12    = $29
CAPL    = $2C
CAPH    = $2D
IREQ1   = $3C
IREQ2   = $3D
ICON1   = $3E
ICON2   = $3F

NINPUTS = 6
NTASKS  = 6
VOL_MAX = 79

.zeropage
flags:  .res 1          ; 0 tick, 1 key, 2 ir code ready, 3 display dirty, 4 muted, 5 standby, 7 eeprom dirty
flags2: .res 1          ; 0 i2c nack, 1 blink, 2 menu timeout
task:   .res 1
ptr:    .res 2
vec:    .res 2
tmp:    .res 3
volume: .res 1
input:  .res 1
bass:   .res 1
treble: .res 1
balance: .res 1
menu:   .res 1
menu_timer: .res 1
keycode: .res 1
keyprev: .res 1
keycount: .res 1
ir_bits: .res 1
ir_count: .res 1
ir_code: .res 4
ir_last: .res 2
ticks:  .res 2
disp:   .res 8
digit:  .res 1
i2c_byte: .res 1
ee_addr: .res 1
txbuf:  .res 8
txhead: .res 1
txtail: .res 1

.code
reset:  clt
        cld
        sei
        ldx #$FF
        txs
        ldm $00, P0
        ldm $FF, P0D
        ldm $00, P1
        ldm $FF, P1D
        ldm $33, P2
        ldm $33, P2D
        ldm $00, P3D
        ldm $01, P4
        ldm $01, P4D
        ldm $07, PRE12
        ldm $F9, T1
        ldm $C4, T2
        ldm $02, TM12
        ldm $C5, SIO1CON
        lda #0
        ldx #txtail - flags
@clear: sta flags,x
        dex
        bpl @clear
        ldm $24, ICON1
        ldm $11, ICON2
        cli
        jsr load_settings
        jsr show_banner
        spcall sp_delay_long
        jsr apply_all
        clb_zp 4, P2
        seb_zp 5, P2

main:   bbc_zp 0, flags, @idle
        clb_zp 0, flags
        ldx task
        lda task_lo,x
        sta vec
        lda task_hi,x
        sta vec+1
        inx
        cpx #NTASKS
        bcc @store
        ldx #0
@store: stx task
        jmp_zpi vec
@idle:  wit
        bra main

; Task table: the main loop runs one per tick, round robin.
task_lo:
        .byte <t_keys, <t_ir, <t_display, <t_menu, <t_eeprom, <t_serial
task_hi:
        .byte >t_keys, >t_ir, >t_display, >t_menu, >t_eeprom, >t_serial

; Scan the keys: a debounced code, repeated after half a second.
t_keys: lda P3
        eor #$FF
        and #$3F
        beq @none
        ldx #7
@find:  cmp keybits,x
        beq @hit
        dex
        bpl @find
@none:  ldm 0, keycount
        ldm $FF, keyprev
        jmp main
@hit:   cpx keyprev
        beq @same
        stx keyprev
        ldm 0, keycount
        jmp main
@same:  inc keycount
        lda keycount
        cmp #3
        beq @press
        cmp #50
        bcc @done
        ldm 44, keycount
@press: lda keycodes,x
        sta keycode
        seb_zp 1, flags
@done:  jmp main

; Key bits of P3 and the command each key gives.
keybits:
        .byte $01, $02, $04, $08, $10, $20, $03, $30
keycodes:
        .byte $10, $11, $12, $13, $14, $15, $16, $17

; Infrared: the capture interrupt gathers 32 bits; here the code is checked and mapped.
t_ir:   bbc_zp 2, flags, @done
        clb_zp 2, flags
        lda ir_code
        cmp #$40
        bne @done
        lda ir_code+1
        cmp #$BF
        bne @done
        lda ir_code+2
        eor ir_code+3
        cmp #$FF
        bne @done
        lda ir_code+2
        ldx #NIRCODES-1
@find:  cmp ircodes,x
        beq @hit
        dex
        bpl @find
@done:  jmp main
@hit:   lda ircommands,x
        sta keycode
        seb_zp 1, flags
        jmp main

NIRCODES = 12
ircodes:
        .byte $12, $1A, $1E, $0A, $1B, $1F, $0C, $0D, $0E, $00, $0F, $19
ircommands:
        .byte $10, $11, $12, $13, $14, $15, $20, $21, $22, $23, $24, $25

; Multiplex the display: one digit a tick, the blinking digits dark every other second.
t_display:
        ldm $00, P1
        ldx digit
        lda disp,x
        bbc_zp 1, flags2, @lit
        cpx #2
        bcs @lit
        lda #0
@lit:   sta P0
        lda digitbits,x
        sta P1
        inx
        cpx #8
        bcc @next
        ldx #0
@next:  stx digit
        jmp main

digitbits:
        .byte $01, $02, $04, $08, $10, $20, $40, $80

; Commands from keys and infrared, by the menu state.
t_menu: bbc_zp 1, flags, @timeout
        clb_zp 1, flags
        ldm 200, menu_timer
        lda keycode
        cmp #$20
        bcs @direct
        sec
        sbc #$10
        asl a
        tax
        lda menu
        asl a
        asl a
        asl a
        asl a
        sta tmp
        txa
        clc
        adc tmp
        tax
        lda menu_table,x
        sta vec
        lda menu_table+1,x
        sta vec+1
        jmp_zpi vec
@direct:
        sec
        sbc #$20
        cmp #NINPUTS
        bcs @power
        sta input
        jsr apply_input
        jmp show_input
@power: jmp toggle_standby
@timeout:
        lda menu
        beq @done
        dec menu_timer
        bne @done
        ldm 0, menu
        jsr show_volume
@done:  jmp main

; Per menu state eight words: the handlers of keys 10-17.
menu_table:
        .addr vol_up, vol_down, next_menu, toggle_mute, input_up, input_down, toggle_standby, ignore
        .addr bass_up, bass_down, next_menu, toggle_mute, input_up, input_down, toggle_standby, ignore
        .addr treble_up, treble_down, next_menu, toggle_mute, input_up, input_down, toggle_standby, ignore
        .addr bal_right, bal_left, next_menu, toggle_mute, input_up, input_down, toggle_standby, ignore

ignore: jmp main

vol_up: lda volume
        cmp #VOL_MAX
        bcs @done
        inc volume
        jsr apply_volume
@done:  jmp show_volume
vol_down:
        lda volume
        beq @done
        dec volume
        jsr apply_volume
@done:  jmp show_volume

bass_up:
        ldx #bass
        bra tone_up
treble_up:
        ldx #treble
tone_up:
        lda 0,x
        cmp #14
        bcs @done
        set_t           ; the byte at X plus one
        clc
        adc #1
        clt
@done:  jsr apply_tone
        jmp show_tone
bass_down:
        ldx #bass
        bra tone_down
treble_down:
        ldx #treble
tone_down:
        lda 0,x
        beq @done
        dec 0,x
@done:  jsr apply_tone
        jmp show_tone

bal_right:
        lda balance
        cmp #20
        bcs @done
        inc balance
@done:  jsr apply_volume
        jmp show_balance
bal_left:
        lda balance
        beq @done
        dec balance
@done:  jsr apply_volume
        jmp show_balance

next_menu:
        inc menu
        lda menu
        cmp #4
        bcc @show
        ldm 0, menu
@show:  ldx menu
        lda menu_texts_lo,x
        sta ptr
        lda menu_texts_hi,x
        sta ptr+1
        jsr show_text
        jmp main

menu_texts_lo:
        .byte <txt_volume, <txt_bass, <txt_treble, <txt_balance
menu_texts_hi:
        .byte >txt_volume, >txt_bass, >txt_treble, >txt_balance

toggle_mute:
        lda flags
        eor #$10
        sta flags
        bbs_a 4, @mute
        clb_zp 4, P2
        jsr apply_volume
        jmp show_volume
@mute:  seb_zp 4, P2
        lda #<txt_mute
        sta ptr
        lda #>txt_mute
        sta ptr+1
        jsr show_text
        jmp main

input_up:
        inc input
        lda input
        cmp #NINPUTS
        bcc @apply
        ldm 0, input
@apply: jsr apply_input
        jmp show_input
input_down:
        dec input
        bpl @apply
        ldm NINPUTS-1, input
@apply: jsr apply_input
        jmp show_input

toggle_standby:
        lda flags
        eor #$20
        sta flags
        bbs_a 5, @off
        seb_zp 5, P2
        spcall sp_delay_long
        clb_zp 4, P2
        jsr apply_all
        jsr show_banner
        jmp main
@off:   seb_zp 4, P2
        spcall sp_delay_short
        clb_zp 5, P2
        ldx #7
        lda #0
@dark:  sta disp,x
        dex
        bpl @dark
        seb_zp 7, flags
        jmp main

; Writes the settings to the EEPROM a while after the last change.
t_eeprom:
        bbc_zp 7, flags, @done
        lda ticks+1
        and #$03
        bne @done
        clb_zp 7, flags
        jsr save_settings
@done:  jmp main

; Serial port: sends the queued bytes, one per tick.
t_serial:
        ldx txtail
        cpx txhead
        beq @done
        lda SIO1STS
        bbc_a 0, @done
        lda txbuf,x
        sta TB
        inx
        txa
        and #7
        sta txtail
@done:  jmp main

; Queue a byte for the serial port.
send:   ldx txhead
        sta txbuf,x
        inx
        txa
        and #7
        sta txhead
        rts

; The settings to the sound processor over I2C.
apply_all:
        jsr apply_input
        jsr apply_tone
apply_volume:
        bbs_zp 4, flags, @muted
        lda volume
        tax
        lda vol_steps,x
        sta tmp
        lda balance
        sec
        sbc #10
        bcs @right
        eor #$FF
        adc #1
        clc
        adc tmp
        sta tmp+1
        lda tmp
        sta tmp+2
        jmp @send
@right: clc
        adc tmp
        sta tmp+2
        lda tmp
        sta tmp+1
@send:  spcall sp_i2c_start
        lda #$88
        spcall sp_i2c_byte
        lda #$02
        spcall sp_i2c_byte
        lda tmp+1
        spcall sp_i2c_byte
        lda tmp+2
        spcall sp_i2c_byte
        spcall sp_i2c_stop
        seb_zp 7, flags
@muted: rts

; Attenuation of the sound processor per volume step, in its own units.
vol_steps:
        .byte $7F, $78, $72, $6C, $67, $62, $5D, $59, $55, $51
        .byte $4E, $4B, $48, $45, $42, $40, $3E, $3C, $3A, $38
        .byte $36, $34, $32, $30, $2E, $2C, $2B, $2A, $29, $28
        .byte $27, $26, $25, $24, $23, $22, $21, $20, $1F, $1E
        .byte $1D, $1C, $1B, $1A, $19, $18, $17, $16, $15, $14
        .byte $13, $12, $11, $10, $0F, $0E, $0D, $0C, $0B, $0A
        .byte $09, $09, $08, $08, $07, $07, $06, $06, $05, $05
        .byte $04, $04, $03, $03, $02, $02, $01, $01, $00, $00

apply_tone:
        spcall sp_i2c_start
        lda #$88
        spcall sp_i2c_byte
        lda #$06
        spcall sp_i2c_byte
        ldx bass
        lda tone_curve,x
        spcall sp_i2c_byte
        ldx treble
        lda tone_curve,x
        spcall sp_i2c_byte
        spcall sp_i2c_stop
        seb_zp 7, flags
        rts

tone_curve:
        .byte $00, $01, $02, $03, $04, $05, $06, $07, $0F, $0E, $0D, $0C, $0B, $0A, $09

apply_input:
        spcall sp_i2c_start
        lda #$88
        spcall sp_i2c_byte
        lda #$00
        spcall sp_i2c_byte
        ldx input
        lda input_codes,x
        spcall sp_i2c_byte
        spcall sp_i2c_stop
        lda input
        ora #$30
        jsr send
        seb_zp 7, flags
        rts

input_codes:
        .byte $40, $41, $42, $43, $48, $4C

; The display: texts, numbers.
show_banner:
        lda #<txt_banner
        sta ptr
        lda #>txt_banner
        sta ptr+1
        jmp show_text

show_input:
        lda input
        asl a
        tax
        lda input_texts,x
        sta ptr
        lda input_texts+1,x
        sta ptr+1
        jsr show_text
        jmp main

show_volume:
        ldx #0
        ldy #0
@copy:  lda txt_vol_head,y
        jsr put_char
        iny
        cpy #4
        bcc @copy
        lda volume
        jsr put_decimal
        seb_zp 3, flags
        jmp main

show_tone:
        ldx menu
        lda menu_texts_lo,x
        sta ptr
        lda menu_texts_hi,x
        sta ptr+1
        jsr show_text
        ldx #5
        lda menu
        cmp #1
        bne @treble
        lda bass
        bra @show
@treble:
        lda treble
@show:  sec
        sbc #7
        bcs @plus
        eor #$FF
        adc #1
        pha
        lda #'-'
        jsr put_char
        pla
        jsr put_decimal
        jmp main
@plus:  pha
        lda #'+'
        jsr put_char
        pla
        jsr put_decimal
        jmp main

show_balance:
        lda #<txt_balance
        sta ptr
        lda #>txt_balance
        sta ptr+1
        jsr show_text
        ldx #6
        lda balance
        jsr put_decimal
        jmp main

; A text of the display: a length byte, then the characters.
show_text:
        ldy #0
        lda (ptr),y
        sta tmp
        ldx #0
@loop:  cpx tmp
        bcs @pad
        iny
        lda (ptr),y
        jsr put_char
        cpx #8
        bcc @loop
        rts
@pad:   lda #' '
        jsr put_char
        cpx #8
        bcc @pad
        rts

; A character into display place X as its segments, X stepped.
put_char:
        sec
        sbc #' '
        bcc @blank
        cmp #$60
        bcc @ok
@blank: lda #0
@ok:    sty tmp+1
        tay
        lda segments,y
        sta disp,x
        inx
        ldy tmp+1
        seb_zp 3, flags
        rts

; A number 0-99 in two places from X.
put_decimal:
        ldy #'0' - 1
@tens:  iny
        sec
        sbc #10
        bcs @tens
        adc #10 + '0'
        pha
        tya
        jsr put_char
        pla
        jmp put_char

; Settings in the serial EEPROM, five bytes from address 0.
load_settings:
        ldm 0, ee_addr
        ldx #0
@loop:  jsr ee_read
        sta volume,x
        inx
        cpx #5
        bcc @loop
        lda volume
        cmp #VOL_MAX + 1
        bcc @ok
        ldx #4
@dflt:  lda defaults,x
        sta volume,x
        dex
        bpl @dflt
@ok:    rts

defaults:
        .byte 20, 0, 7, 7, 10

save_settings:
        ldm 0, ee_addr
        ldx #0
@loop:  lda volume,x
        jsr ee_write
        inx
        cpx #5
        bcc @loop
        rts

; One byte of the EEPROM by Microwire: select, opcode and address, eight bits.
ee_read:
        clb_zp 0, P4
        lda #$C0
        spcall sp_ee_bits
        lda ee_addr
        spcall sp_ee_bits
        ldy #8
@bit:   seb_zp 1, P2
        lda P3
        clc
        bbc_a 7, @zero
        sec
@zero:  rol tmp
        clb_zp 1, P2
        dey
        bne @bit
        seb_zp 0, P4
        inc ee_addr
        lda tmp
        rts

ee_write:
        pha
        clb_zp 0, P4
        lda #$A0
        spcall sp_ee_bits
        lda ee_addr
        spcall sp_ee_bits
        pla
        spcall sp_ee_bits
        seb_zp 0, P4
        spcall sp_delay_short
        inc ee_addr
        rts

; Interrupts.
; Timer 2, every 10 ms: the tick, the seconds and the blink.
irq_timer:
        pha
        seb_zp 0, flags
        inc ticks
        bne @done
        inc ticks+1
        lda ticks+1
        and #$01
        beq @done
        lda flags2
        eor #$02
        sta flags2
@done:  clb_zp 5, IREQ2
        pla
        rti

; Capture of the infrared input: a long pulse starts a code, short and long give 0 and 1.
irq_capture:
        pha
        txa
        pha
        lda CAPH
        cmp #$30
        bcs @start
        cmp #$08
        bcc @short
        lda ir_count
        cmp #32
        bcs @end
        sec
        bra @bit
@short: clc
@bit:   lda ir_count
        lsr a
        lsr a
        lsr a
        tax
        ror ir_code,x
        inc ir_count
        lda ir_count
        cmp #32
        bcc @end
        seb_zp 2, flags
        bra @end
@start: ldm 0, ir_count
@end:   clb_zp 0, IREQ1
        pla
        tax
        pla
        rti

; Serial receive: a command byte from a remote controller, as a key.
irq_serial:
        pha
        lda TB
        cmp #$10
        bcc @drop
        cmp #$26
        bcs @drop
        sta keycode
        seb_zp 1, flags
@drop:  clb_zp 3, IREQ1
        pla
        rti

; The key input interrupt wakes the chip from WIT in standby.
irq_key:
        clb_zp 7, IREQ2
irq_none:
        rti

.rodata
; Segment patterns of the display from ' ' to '~'.
segments:
        .byte $00, $86, $22, $7E, $6D, $D2, $46, $20, $29, $0B, $21, $70, $10, $40, $80, $52
        .byte $3F, $06, $5B, $4F, $66, $6D, $7D, $07, $7F, $6F, $09, $0D, $61, $48, $43, $D3
        .byte $5F, $77, $7C, $39, $5E, $79, $71, $3D, $76, $30, $1E, $75, $38, $15, $37, $3F
        .byte $73, $6B, $33, $6D, $78, $3E, $3E, $2A, $76, $6E, $5B, $39, $64, $0F, $23, $08
        .byte $02, $5F, $7C, $58, $5E, $7B, $71, $6F, $74, $10, $0C, $75, $30, $14, $54, $5C
        .byte $73, $67, $50, $6D, $78, $1C, $1C, $14, $76, $6E, $5B, $46, $30, $70, $01, $00

.macro text s
        .byte .strlen(s), s
.endmacro
txt_banner:  text "AMP 740"
txt_volume:  text "VOLUME"
txt_bass:    text "BASS"
txt_treble:  text "TREBLE"
txt_balance: text "BAL"
txt_mute:    text "MUTING"
txt_vol_head:
        .byte "VOL "
txt_cd:      text "CD"
txt_tuner:   text "TUNER"
txt_phono:   text "PHONO"
txt_tape:    text "TAPE"
txt_aux:     text "AUX"
txt_video:   text "VIDEO"
input_texts:
        .addr txt_cd, txt_tuner, txt_phono, txt_tape, txt_aux, txt_video

.segment "SPECIAL"
; I2C by bit banging on P2: SDA bit 0, SCL bit 1.
sp_i2c_start:
        seb_zp 0, P2
        seb_zp 1, P2
        clb_zp 0, P2
        clb_zp 1, P2
        rts
sp_i2c_stop:
        clb_zp 0, P2
        seb_zp 1, P2
        seb_zp 0, P2
        rts
sp_i2c_byte:
        sta i2c_byte
        ldy #8
@bit:   asl i2c_byte
        bcc @zero
        seb_zp 0, P2
        bra @clock
@zero:  clb_zp 0, P2
@clock: seb_zp 1, P2
        clb_zp 1, P2
        dey
        bne @bit
        seb_zp 0, P2
        clb_zp 0, P2D
        seb_zp 1, P2
        clb_zp 0, flags2
        bbc_zp 0, P2, @ack
        seb_zp 0, flags2
@ack:   clb_zp 1, P2
        seb_zp 0, P2D
        rts
; Eight bits of A to the EEPROM, MSB first, on P2 bits 0 and 1.
sp_ee_bits:
        ldy #8
@bit:   asl a
        bcc @zero
        seb_zp 0, P2
        bra @clk
@zero:  clb_zp 0, P2
@clk:   seb_zp 1, P2
        clb_zp 1, P2
        dey
        bne @bit
        rts
sp_delay_short:
        ldx #20
        bra sp_delay
sp_delay_long:
        ldx #250
sp_delay:
        ldy #0
@inner: dey
        bne @inner
        dex
        bne sp_delay
        rts

.segment "VECTORS"
        .word $FFFF             ; FFDC BRK, not used
        .addr irq_none          ; FFDE A-D conversion
        .addr irq_key           ; FFE0 key input
        .addr irq_none          ; FFE2 serial transmit
        .addr irq_serial        ; FFE4 serial receive
        .addr irq_none          ; FFE6 timer 1
        .addr irq_timer         ; FFE8 timer 2
        .addr irq_none          ; FFEA timer X
        .addr irq_none          ; FFEC timer Y
        .addr irq_none          ; FFEE CNTR1
        .addr irq_none          ; FFF0 CNTR0
        .addr irq_capture       ; FFF2 capture
        .addr irq_none          ; FFF4 INT3
        .addr irq_none          ; FFF6 INT2
        .addr irq_none          ; FFF8 INT1
        .addr irq_none          ; FFFA INT0
        .addr reset             ; FFFC RESET
