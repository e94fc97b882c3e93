; A thermostat on a 740-family chip with MUL and DIV, 1 KiB at FC00. Idioms: the ROM begins
; with its tables (a sensor curve, a state table of handler addresses, texts), MUL and DIV,
; bit branches on the accumulator and on zero page, special-page calls, LDM, a vector table
; at FFDC-FFFD in which the unused sources hold FFFF.

.include "m740.inc"

ADCON   = $34
AD      = $35
P0      = $00
P1      = $02
T1      = $24

.zeropage
state:  .res 1
temp:   .res 1
target: .res 1
status: .res 1          ; bit 0 heating, bit 1 sample ready, bit 6 alarm
work:   .res 4

.rodata
; Sensor readings (0-255) to tenths of a degree, every 16th point.
curve:  .repeat 17, i
        .byte <(i * 15 + (i * i) / 8)
        .endrepeat
states: .addr st_idle, st_heat, st_cool, st_alarm
texts:  .byte "IDLE", 0, "HEAT", 0, "COOL", 0, "ALARM", 0
        .res 9, $FF

.code
reset:  sei
        ldx #$FF
        txs
        cld
        ldm 0, state
        ldm 200, target
        ldm $80, ADCON
        ldm $10, T1
        cli
loop:   bbc_zp 1, status, loop
        clb_zp 1, status
        jsr convert
        lda state
        asl a
        tax
        lda states,x
        sta work
        lda states+1,x
        sta work+1
        jsr @go
        bra loop
@go:    jmp (work)

; Converts the sample in work+2 through the curve: interpolates between two points.
convert:
        lda work+2
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda curve+1,x
        sec
        sbc curve,x
        sta work+3
        lda work+2
        and #$0F
        ldx #0
        mul_zpx work+3
        ldx #0
        sta work
        lda #16
        sta work+1
        lda work
        div_zpx work+1
        clc
        ldx work+2
        adc curve,x
        sta temp
        rts

st_idle:
        lda temp
        cmp target
        bcs @done
        ldm 1, state
        seb_zp 0, status
@done:  rts
st_heat:
        spcall sp_heater_on
        lda temp
        cmp target
        bcc @done
        ldm 0, state
        clb_zp 0, status
        spcall sp_heater_off
@done:  rts
st_cool:
        lda temp
        bbs_a 7, @hot
        ldm 0, state
@hot:   rts
st_alarm:
        seb_zp 6, status
        lda P1
        bbc_a 0, @wait
        ldm 0, state
        clb_zp 6, status
@wait:  rts

ad_done:
        pha
        lda AD
        sta work+2
        seb_zp 1, status
        pla
        rti
timer:  com P0
        rti
none:   rti

.segment "SPECIAL"
sp_heater_on:
        lda P0
        seb_a 2
        sta P0
        rts
sp_heater_off:
        lda P0
        clb_a 2
        sta P0
        rts

.segment "VECTORS"
        .addr none              ; FFDC BRK
        .addr ad_done           ; FFDE A-D conversion
        .repeat 7
        .word $FFFF             ; FFE0-FFEC unused sources
        .endrepeat
        .addr timer             ; FFEE timer 1
        .repeat 5
        .word $FFFF             ; FFF0-FFF9 unused sources
        .endrepeat
        .addr reset             ; FFFC RESET
