; A 1 KiB boot ROM at FC00 (6502): tests the RAM, sums the ROM, loads a block from a serial
; port and jumps to it. Idioms: the cold start at the ROM's first byte, RAM vectors for the
; interrupts, a message table with zero terminators, a checksum byte placed by the build.

UART_DATA   = $8000
UART_STAT   = $8001
LOADADDR    = $0400
IRQ_RAM     = $0200
NMI_RAM     = $0202

.zeropage
ptr:    .res 2
sum:    .res 1
len:    .res 1

.code
reset:  sei
        cld
        ldx #$FF
        txs
        lda #<just_rti
        sta IRQ_RAM
        sta NMI_RAM
        lda #>just_rti
        sta IRQ_RAM+1
        sta NMI_RAM+1
        jsr ramtest
        bcc @ramok
        ldx #msg_ram - msgs
        jsr message
@halt:  jmp @halt
@ramok: jsr romsum
        beq @romok
        ldx #msg_rom - msgs
        jsr message
@romok: ldx #msg_load - msgs
        jsr message
        jsr load
        jmp LOADADDR

; Writes 55 and AA to every byte of pages 2 to 7; carry set on a fault.
ramtest:
        lda #0
        sta ptr
        lda #2
        sta ptr+1
        ldy #0
@byte:  lda #$55
        sta (ptr),y
        cmp (ptr),y
        bne @bad
        lda #$AA
        sta (ptr),y
        cmp (ptr),y
        bne @bad
        iny
        bne @byte
        inc ptr+1
        lda ptr+1
        cmp #8
        bne @byte
        clc
        rts
@bad:   sec
        rts

; Sums the 1 KiB of the ROM; zero when the checksum byte fits.
romsum: lda #0
        sta ptr
        sta sum
        lda #$FC
        sta ptr+1
        ldy #0
        clc
@loop:  lda (ptr),y
        adc sum
        sta sum
        iny
        bne @loop
        inc ptr+1
        bne @loop
        lda sum
        rts

; Receives a length byte and that many bytes to LOADADDR.
load:   jsr getbyte
        sta len
        ldy #0
@loop:  jsr getbyte
        sta LOADADDR,y
        iny
        cpy len
        bne @loop
        rts

getbyte:
        lda UART_STAT
        lsr a
        bcc getbyte
        lda UART_DATA
        rts

putbyte:
        pha
@wait:  lda UART_STAT
        and #2
        beq @wait
        pla
        sta UART_DATA
        rts

; Sends message X (an offset into msgs) up to its zero byte.
message:
        lda msgs,x
        beq @done
        jsr putbyte
        inx
        bne message
@done:  rts

irq:    jmp (IRQ_RAM)
nmi:    jmp (NMI_RAM)
just_rti:
        rti

.rodata
msgs:
msg_ram:    .byte "RAM FAULT", $0D, $0A, 0
msg_rom:    .byte "ROM SUM", $0D, $0A, 0
msg_load:   .byte "BOOT", $0D, $0A, 0
version:    .byte 1, 4
checksum:   .byte $00

.segment "VECTORS"
        .addr nmi, reset, irq
