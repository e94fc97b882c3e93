; A snapshot of a whole 64 KiB machine (6502) taken from 0000: zero-filled RAM, a program
; loaded at 0800 whose levels call each other 72 deep, its graphics and level data at 4000,
; the I/O area as FF, and a system ROM at E000 with a jump table of JMP instructions at FF81
; (entries called by address from programs), a RAM vector for the interrupt and the vectors.

SCREEN  = $0400
LEVELS  = 72

.segment "PROGRAM"
start:  jsr k_init
        ldx #0
@title: lda title,x
        beq @go
        jsr k_chrout
        inx
        bne @title
@go:    jsr level_0
        jmp start

; Each level draws its row of tiles and calls the next one: 72 calls deep.
.repeat LEVELS, i
.ident(.sprintf("level_%d", i)):
        ldx #i
        lda tiles + i * 8
        sta SCREEN + i * 8
        .if i < LEVELS - 1
        jsr .ident(.sprintf("level_%d", i + 1))
        .endif
        lda #<(tiles + i * 8)
        ldy #>(tiles + i * 8)
        jsr k_draw
        rts
.endrepeat

title:  .byte "DEEP DUNGEON", $0D, 0
        .res 64, $00

.segment "GRAPHICS"
; Tiles of the levels and a large sprite sheet (bytes of every value).
tiles:
        .repeat LEVELS * 8, i
        .byte <((i * 73) >> 1 ^ i)
        .endrepeat
sprites:
        .repeat 4096, i
        .byte <((i * 151) ^ (i >> 4))
        .endrepeat
levelnames:
        .repeat 24, i
        .byte "LEVEL ", '0' + i / 10, '0' + i .mod 10, 0
        .endrepeat

.segment "IO"
        .res $1000, $FF

.segment "KERNEL"
k_init_impl:
        lda #0
        ldx #0
@clr:   sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+$300,x
        inx
        bne @clr
        lda #<k_irq_default
        sta $0314
        lda #>k_irq_default
        sta $0315
        rts

k_chrout_impl:
        sta $C000
@wait:  bit $C001
        bpl @wait
        rts

k_chrin_impl:
@wait:  lda $C002
        beq @wait
        rts

; Draws the eight tiles at A (low) and Y (high) into the screen row in X.
k_draw_impl:
        sta $FB
        sty $FC
        txa
        asl a
        asl a
        asl a
        tax
        ldy #0
@loop:  lda ($FB),y
        sta SCREEN+$200,x
        inx
        iny
        cpy #8
        bne @loop
        rts

k_reset:
        sei
        cld
        ldx #$FF
        txs
        jsr k_init_impl
        cli
        jmp start

k_irq:  pha
        txa
        pha
        tya
        pha
        jmp ($0314)
k_irq_default:
        pla
        tay
        pla
        tax
        pla
k_nmi:  rti

        .res 32, $FF

.segment "JUMPTAB"
; The jump table: programs call these fixed addresses.
k_init:     jmp k_init_impl
k_chrout:   jmp k_chrout_impl
k_chrin:    jmp k_chrin_impl
k_draw:     jmp k_draw_impl

.segment "VECTORS"
        .addr k_nmi, k_reset, k_irq
