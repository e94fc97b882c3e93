; A processor test ROM of 8 KiB at E000 (6502), the kind a board maker burns to check a new
; chip. Idioms:
; - many short tests, each setting the status with PHA/PLP, running one instruction and
;   checking result and flags with a compare and a branch to itself (BNE *, a trap that
;   hangs with the test's number in zero page); JMP * as the trap of a wrong branch
; - a test counter checked and stepped between groups, a success loop at the end
; - operand, result and flag tables behind the code, and small tables inside the code that
;   a JMP steps over
; - the test of JMP (ind) through a pointer in the ROM, the test of JSR that reads its return
;   address on the stack without changing it, the test of BRK whose handler tells BRK from
;   an interrupt by the stacked B flag and returns behind a padding byte
; - a routine copied to RAM that changes its own operand (ADC/SBC over all operands)
; - a report routine that sends the test number in hex by a serial port, its digit table
; - the vectors at FFFA, the NMI and reset traps as JMP *; fill of FF

.setcpu "6502"

.import __RAMCODE_LOAD__, __RAMCODE_RUN__, __RAMCODE_SIZE__

ACIA_DATA = $8800
ACIA_STAT = $8801
ACIA_CMD  = $8802
LEDS      = $8C00

FC = $01                ; carry
FZ = $02                ; zero
FI = $04                ; interrupt disable
FD = $08                ; decimal
FB = $10                ; break
FR = $20                ; reserved, always set on the stack
FV = $40                ; overflow
FN = $80                ; negative
FNZ = FN | FZ
FNV = FN | FV
FNZC = FN | FZ | FC
FVZ = FV | FZ

.zeropage
test_case: .res 1
zpt:    .res 6          ; scratch of the tests
zp1:    .res 4          ; copy of abs1
zp7f:   .res 1
zpAN:   .res 4
zpEO:   .res 4
zpOR:   .res 4
ind1:   .res 8          ; pointers to abs1 .. abs1+3
indt:   .res 8          ; pointers to abst .. abst+3
adfc:   .res 1          ; ADC/SBC operands and expected results
ad1:    .res 1
ad2:    .res 1
adrl:   .res 1
adrh:   .res 1
adrf:   .res 1
sb2:    .res 1
irq_a:  .res 1
irq_x:  .res 1
hexbuf: .res 2

.bss
abst:   .res 4

test_num .set 0

; Traps: a branch or a jump to itself, so that a failing test hangs where it failed.
.macro trap
        jmp *
.endmacro
.macro trap_eq
        beq *
.endmacro
.macro trap_ne
        bne *
.endmacro
.macro trap_cs
        bcs *
.endmacro
.macro trap_cc
        bcc *
.endmacro
.macro trap_mi
        bmi *
.endmacro
.macro trap_pl
        bpl *
.endmacro
.macro trap_vs
        bvs *
.endmacro
.macro trap_vc
        bvc *
.endmacro

.macro set_stat st
        lda #(st)
        pha
        plp
.endmacro
.macro set_a value, st
        lda #(st)
        pha
        lda #(value)
        plp
.endmacro
.macro set_x value, st
        lda #(st)
        pha
        ldx #(value)
        plp
.endmacro
.macro set_y value, st
        lda #(st)
        pha
        ldy #(value)
        plp
.endmacro
.macro tst_a value, st
        php
        cmp #(value)
        trap_ne
        pla
        pha
        cmp #((st) | FR | FB)
        trap_ne
        plp
.endmacro
.macro tst_x value, st
        php
        cpx #(value)
        trap_ne
        pla
        pha
        cmp #((st) | FR | FB)
        trap_ne
        plp
.endmacro
.macro tst_y value, st
        php
        cpy #(value)
        trap_ne
        pla
        pha
        cmp #((st) | FR | FB)
        trap_ne
        plp
.endmacro
.macro tst_stat st
        php
        pla
        pha
        cmp #((st) | FR | FB)
        trap_ne
        plp
.endmacro
.macro next_test
        lda test_case
        cmp #test_num
        trap_ne
        test_num .set test_num + 1
        lda #test_num
        sta test_case
        sta LEDS
.endmacro

; One test of a read-modify-write instruction on zero page: the operand, the status before,
; the result and the status expected.
.macro tst_rmw_zp op, value, st, result, rst
        set_stat (st)
        lda #(value)
        sta zpt
        op zpt
        php
        lda zpt
        cmp #(result)
        trap_ne
        pla
        pha
        cmp #((rst) | FR | FB)
        trap_ne
        plp
.endmacro

; The same on an absolute address.
.macro tst_rmw_abs op, value, st, result, rst
        set_stat (st)
        lda #(value)
        sta abst
        op abst
        php
        lda abst
        cmp #(result)
        trap_ne
        pla
        pha
        cmp #((rst) | FR | FB)
        trap_ne
        plp
.endmacro

; A logic instruction over the four operands of a table, indexed by X, with its results.
.macro tst_logic_x op, source, mask, results, flags, st
        .local loop
        ldx #3
loop:   set_stat (st)
        lda mask,x
        op source,x
        php
        cmp results,x
        trap_ne
        pla
        eor #(st) & FNZ
        cmp flags,x
        trap_ne
        dex
        bpl loop
.endmacro

; A compare of a register with an immediate, each of the three outcomes.
.macro tst_cmp_imm load, op, value
        load #(value)
        set_stat 0
        op #(value) - 1
        tst_stat FC
        op #(value)
        tst_stat FZ | FC
        op #(value) + 1
        tst_stat FN
.endmacro

.segment "CODE"
start:  cld
        ldx #$FF
        txs
        lda #0
        sta test_case
        sta LEDS
        jsr serial_init
        ldx #<msg_start
        ldy #>msg_start
        jsr print
; The copies of the tables in zero page that the zero-page modes read.
        ldx #3
@copy:  lda abs1,x
        sta zp1,x
        lda absAN,x
        sta zpAN,x
        lda absEO,x
        sta zpEO,x
        lda absOR,x
        sta zpOR,x
        dex
        bpl @copy
        lda #$7F
        sta zp7f
        ldx #7
@ptrs:  lda ind_init,x
        sta ind1,x
        lda indt_init,x
        sta indt,x
        dex
        bpl @ptrs
        ldx #<(__RAMCODE_SIZE__ - 1)
@ram:   lda __RAMCODE_LOAD__,x
        sta __RAMCODE_RUN__,x
        dex
        bpl @ram

; Branches: each taken and not taken for every flag state.
        next_test
        set_stat $FF
        bpl @nbr1
        bvc @nbr2
        bcc @nbr3
        bne @nbr4
        bmi @br1
        trap
@br1:   bvs @br2
        trap
@br2:   bcs @br3
        trap
@br3:   beq @br4
        trap
@nbr1:  trap
@nbr2:  trap
@nbr3:  trap
@nbr4:  trap
@br4:   php
        tsx
        cpx #$FE
        trap_ne
        pla
        cmp #$FF
        trap_ne
        tsx
        cpx #$FF
        trap_ne
        set_stat 0
        bmi @nbr11
        bvs @nbr12
        bcs @nbr13
        beq @nbr14
        bpl @br11
        trap
@br11:  bvc @br12
        trap
@br12:  bcc @br13
        trap
@br13:  bne @br14
        trap
@nbr11: trap
@nbr12: trap
@nbr13: trap
@nbr14: trap
@br14:  php
        pla
        cmp #FR | FB
        trap_ne
        lda #$FF
        pha
        plp
        clc
        bcs *
        sec
        bcc *
        clv
        bvs *
        cld
        cli
        sei

; Stack: PHA, PLA, PHX by TXA and the stack pointer.
        next_test
        ldx #$55
        txs
        tsx
        cpx #$55
        trap_ne
        lda #$AA
        pha
        tsx
        cpx #$54
        trap_ne
        lda #0
        pla
        cmp #$AA
        trap_ne
        ldx #$FF
        txs
        set_a $01, $FF
        pha
        tst_a $01, $FF
        set_a $00, 0
        pha
        tst_a $00, FZ
        set_a $FF, $FF
        pha
        tst_a $FF, $FF
        set_a $01, 0
        pha
        tst_a $01, 0
        pla
        tst_a $01, $FF & ~FNZ
        pla
        tst_a $FF, FN
        pla
        tst_a $00, FZ
        pla
        tst_a $01, 0

; Register transfers and increments.
        next_test
        set_x $FE, $FF
        inx
        tst_x $FF, $FF & ~FZ
        inx
        tst_x $00, $FF & ~FN
        inx
        tst_x $01, $FF & ~FNZ
        dex
        tst_x $00, $FF & ~FN
        dex
        tst_x $FF, $FF & ~FZ
        set_y $FE, 0
        iny
        tst_y $FF, FN
        iny
        tst_y $00, FZ
        dey
        tst_y $FF, FN
        set_a $80, 0
        tax
        tst_x $80, FN
        tay
        tst_y $80, FN
        set_x $00, $FF
        txa
        tst_a $00, $FF & ~FN
        set_y $7F, $FF
        tya
        tst_a $7F, $FF & ~FNZ
        jmp logic_tests

; The operands and results of the logic tests lie inside the code, stepped over.
abs1:   .byte $C3, $82, $41, $00
fLDx:   .byte FN, FN, 0, FZ
absAN:  .byte $0F, $FF, $7F, $80
absEO:  .byte $3F, $0F, $B8, $80
absOR:  .byte $00, $F0, $80, $FF
absANa: .byte $F0, $FF, $70, $00
absEOa: .byte $FF, $F0, $0F, $00
absORa: .byte $FF, $1F, $80, $0F
absrlo: .byte $00, $FF, $7F, $80
absflo: .byte FZ, FN, 0, FN
absAND: .byte $00, $0F, $00, $00
absEOR: .byte $C0, $0F, $F8, $80
absORR: .byte $FF, $FF, $FF, $8F

logic_tests:
; AND, EOR, ORA by every mode that reads memory.
        next_test
        tst_logic_x and, zpAN, absANa, absrlo, absflo, 0
        tst_logic_x and, absAN, absANa, absrlo, absflo, $FF
        tst_logic_x eor, zpEO, absEOa, absrlo, absflo, 0
        tst_logic_x eor, absEO, absEOa, absrlo, absflo, $FF
        tst_logic_x ora, zpOR, absORa, absrlo, absflo, 0
        tst_logic_x ora, absOR, absORa, absrlo, absflo, $FF
        next_test
        ldy #3
@andy:  set_stat 0
        lda absANa,y
        and absAN,y
        cmp absrlo,y
        trap_ne
        lda absEOa,y
        eor absEO,y
        cmp absrlo,y
        trap_ne
        lda absORa,y
        ora absOR,y
        cmp absrlo,y
        trap_ne
        dey
        bpl @andy
        ldx #6
        ldy #3
@andi:  set_stat 0
        lda absANa,y
        and (ind1,x)
        php
        cmp absrlo,y
        trap_ne
        pla
        cmp absflo,y
        trap_ne
        dex
        dex
        dey
        bpl @andi
        ldy #3
@andiy: set_stat $FF
        lda absEOa,y
        eor (ind1),y
        php
        cmp absrlo,y
        trap_ne
        pla
        eor #FNZ
        ora #FR | FB
        cmp absflo,y
        trap_eq
        dey
        bpl @andiy

; BIT on zero page and absolute.
        next_test
        set_a $FF, 0
        bit zp1+3
        tst_a $FF, FZ
        set_a $01, 0
        bit zp1+2
        tst_a $01, FV
        set_a $01, 0
        bit zp1+1
        tst_a $01, FN | FZ
        set_a $01, 0
        bit zp1
        tst_a $01, FN | FV
        set_a $FF, $FF
        bit abs1+3
        tst_a $FF, ~FNV & $FF
        set_a $01, $FF
        bit abs1+2
        tst_a $01, ~FN & $FF
        set_a $01, $FF
        bit abs1+1
        tst_a $01, ~FV & $FF
        set_a $01, $FF
        bit abs1
        tst_a $01, ~FZ & $FF

; Compares: CMP, CPX, CPY against immediates and memory.
        next_test
        tst_cmp_imm lda, cmp, $80
        tst_cmp_imm ldx, cpx, $80
        tst_cmp_imm ldy, cpy, $80
        tst_cmp_imm lda, cmp, $7F
        tst_cmp_imm ldx, cpx, $7F
        tst_cmp_imm ldy, cpy, $7F
        next_test
        set_a $80, 0
        cmp zp7f
        tst_stat FC
        set_a $7F, 0
        cmp zp7f
        tst_stat FZ | FC
        set_a $7E, 0
        cmp zp7f
        tst_stat FN
        set_x $80, 0
        cpx zp7f
        tst_stat FC
        set_x $7F, 0
        cpx zp7f
        tst_stat FZ | FC
        set_x $7E, 0
        cpx zp7f
        tst_stat FN
        set_y $80, 0
        cpy zp7f
        tst_stat FC
        set_y $7F, 0
        cpy zp7f
        tst_stat FZ | FC
        set_y $7E, 0
        cpy zp7f
        tst_stat FN
        jmp shift_tests

; Expected results of the shifts, stepped over like the logic tables.
rASL:   .byte $86, $04, $82, $00
rROL:   .byte $86, $04, $82, $00
rROLc:  .byte $87, $05, $83, $01
rLSR:   .byte $61, $41, $20, $00
rROR:   .byte $61, $41, $20, $00
rRORc:  .byte $E1, $C1, $A0, $80
fASL:   .byte FNZC & ~FZ, FC, FN, FZ
fROL:   .byte FNZC & ~FZ, FC, FN, FZ
fROLc:  .byte FNZC & ~FZ, FC, FN, 0
fLSR:   .byte FC, 0, FC, FZ
fROR:   .byte FC, 0, FC, FZ
fRORc:  .byte FN | FC, FN, FN | FC, FN

shift_tests:
        next_test
        ldx #3
@asla:  set_stat 0
        lda zp1,x
        asl a
        php
        cmp rASL,x
        trap_ne
        pla
        cmp fASL,x
        trap_ne
        dex
        bpl @asla
        ldx #3
@lsra:  set_stat 0
        lda zp1,x
        lsr a
        php
        cmp rLSR,x
        trap_ne
        pla
        cmp fLSR,x
        trap_ne
        dex
        bpl @lsra
        ldx #3
@rolc:  set_stat FC
        lda zp1,x
        rol a
        php
        cmp rROLc,x
        trap_ne
        pla
        and #FNZC
        cmp fROLc,x
        trap_ne
        dex
        bpl @rolc
        ldx #3
@rorc:  set_stat FC
        lda zp1,x
        ror a
        php
        cmp rRORc,x
        trap_ne
        pla
        and #FNZC
        cmp fRORc,x
        trap_ne
        dex
        bpl @rorc
        next_test
        ldx #3
@aslz:  set_stat 0
        lda zp1,x
        sta zpt
        asl zpt
        php
        lda zpt
        cmp rASL,x
        trap_ne
        pla
        cmp fASL,x
        trap_ne
        dex
        bpl @aslz
        ldx #3
@lsrax: set_stat 0
        lda abs1,x
        sta abst,x
        lsr abst,x
        php
        lda abst,x
        cmp rLSR,x
        trap_ne
        pla
        cmp fLSR,x
        trap_ne
        dex
        bpl @lsrax
        ldx #3
@rolzx: set_stat 0
        lda zp1,x
        sta zpt,x
        rol zpt,x
        php
        lda zpt,x
        cmp rROL,x
        trap_ne
        pla
        cmp fROL,x
        trap_ne
        dex
        bpl @rolzx
        ldx #3
@rorax: set_stat FC
        lda abs1,x
        sta abst,x
        ror abst,x
        php
        lda abst,x
        cmp rRORc,x
        trap_ne
        pla
        and #FNZC
        cmp fRORc,x
        trap_ne
        dex
        bpl @rorax

; INC and DEC on zero page and absolute.
        next_test
        tst_rmw_zp inc, $7F, 0, $80, FN
        tst_rmw_zp inc, $FF, 0, $00, FZ
        tst_rmw_zp inc, $00, $FF, $01, $FF & ~FNZ
        tst_rmw_zp dec, $80, 0, $7F, 0
        tst_rmw_zp dec, $01, 0, $00, FZ
        tst_rmw_zp dec, $00, $FF, $FF, $FF & ~FZ
        tst_rmw_abs inc, $7F, 0, $80, FN
        tst_rmw_abs inc, $FF, 0, $00, FZ
        tst_rmw_abs dec, $80, $FF, $7F, $FF & ~FNZ
        tst_rmw_abs dec, $01, $FF, $00, $FF & ~FN
        tst_rmw_zp asl, $40, 0, $80, FN
        tst_rmw_zp lsr, $01, 0, $00, FZ | FC
        tst_rmw_abs rol, $80, 0, $00, FZ | FC
        tst_rmw_abs ror, $01, FC, $80, FN | FC

; Loads and stores by every mode, the flags of the loads.
        next_test
        ldx #3
@ldax:  set_stat 0
        lda zp1,x
        php
        eor #$C3
        plp
        sta abst,x
        php
        pla
        eor #FR | FB
        cmp fLDx,x
        trap_ne
        dex
        bpl @ldax
        ldx #3
@chkx:  lda abst,x
        eor #$C3
        cmp zp1,x
        trap_ne
        dex
        bpl @chkx
        ldy #3
@lday:  set_stat $FF
        lda abs1,y
        php
        eor #$C3
        plp
        sta zpt,y
        php
        pla
        eor #FNZ
        ora #FR | FB
        eor fLDx,y
        cmp #$FF & ~FNZ
        trap_ne
        dey
        bpl @lday
        ldy #3
@ldind: set_stat 0
        lda (ind1),y
        sta (indt),y
        php
        lda abst,y
        cmp abs1,y
        trap_ne
        pla
        eor #FR | FB
        cmp fLDx,y
        trap_ne
        dey
        bpl @ldind
        ldx #6
@ldix:  set_stat 0
        lda (ind1,x)
        sta (indt,x)
        dex
        dex
        bpl @ldix
        ldx #3
@ldxy:  ldy zp1,x
        sty zpt
        ldx zpt
        cpx abs1+0
        beq @ldxok
        cpx abs1+1
        beq @ldxok
        cpx abs1+2
        beq @ldxok
        cpx abs1+3
        trap_ne
@ldxok: ldx #0
        ldy #3
@ldyx:  ldx abs1,y
        stx zpt,y
        dey
        bpl @ldyx

; JMP absolute, JMP (ind), JSR and RTS.
        next_test
        lda #'F'
        ldx #'A'
        ldy #'R'
        jmp test_far
far_ret:
        cmp #'F' + 1
        trap_ne
        cpx #'A' + 1
        trap_ne
        cpy #'R' + 1
        trap_ne
        next_test
        lda #'I'
        ldx #'N'
        ldy #'D'
        jmp (ptr_tst_ind)
ind_ret:
        cmp #'I' + 1
        trap_ne
        cpx #'N' + 1
        trap_ne
        cpy #'D' + 1
        trap_ne
        next_test
        lda #'J'
        ldx #'S'
        ldy #'R'
        jsr test_jsr
jsr_ret:
        cmp #'J' + 1
        trap_ne
        cpx #'S' + 1
        trap_ne
        cpy #'R' + 1
        trap_ne
        tsx
        cpx #$FF
        trap_ne

; BRK: the handler checks the B flag and returns behind the padding byte.
        next_test
        set_stat $FF & ~FI
        lda #'B'
        ldx #'R'
        ldy #'K'
        brk
        .byte $EA
brk_ret:
        cmp #'B' + 1
        trap_ne
        cpx #'R' + 1
        trap_ne
        cpy #'K' + 1
        trap_ne
        sei

; ADC and SBC in binary and decimal mode, by the routine in RAM.
        next_test
        jsr test_binary
        next_test
        jsr test_decimal
        next_test
        lda #$99
        sta ad1
        lda #$01
        sta ad2
        sed
        clc
        lda ad1
        adc ad2
        cld
        php
        cmp #$00
        trap_ne
        pla
        and #FC
        trap_eq

; All tests passed.
        lda #$F0
        sta test_case
        sta LEDS
        ldx #<msg_pass
        ldy #>msg_pass
        jsr print
success:
        jmp success

; The other end of the JMP test, far from its caller.
test_far:
        php
        cmp #'F'
        trap_ne
        cpx #'A'
        trap_ne
        cpy #'R'
        trap_ne
        plp
        inx
        iny
        clc
        adc #1
        jmp far_ret

; Reached through ptr_tst_ind.
test_ind:
        php
        cmp #'I'
        trap_ne
        cpx #'N'
        trap_ne
        cpy #'D'
        trap_ne
        plp
        inx
        iny
        clc
        adc #1
        jmp ind_ret

; Called by JSR: the return address on the stack is jsr_ret - 1.
test_jsr:
        php
        cmp #'J'
        trap_ne
        cpx #'S'
        trap_ne
        cpy #'R'
        trap_ne
        tsx
        lda $0102,x
        cmp #<(jsr_ret - 1)
        trap_ne
        lda $0103,x
        cmp #>(jsr_ret - 1)
        trap_ne
        plp
        inx
        inx
        inx
        txs
        dex
        dex
        dex
        txs
        ldx #'S'
        inx
        iny
        lda #'J' + 1
        rts

; BRK lands here: a BRK must have B set on the stack and return to brk_ret.
irq_brk:
        sta irq_a
        stx irq_x
        tsx
        lda $0101,x
        and #FB
        beq irq_trap
        lda $0103,x
        cmp #>brk_ret
        trap_ne
        lda $0102,x
        cmp #<brk_ret
        trap_ne
        lda irq_a
        cmp #'B'
        trap_ne
        ldx irq_x
        cpx #'R'
        trap_ne
        cpy #'K'
        trap_ne
        inx
        iny
        clc
        adc #1
        rti
irq_trap:
        jmp irq_trap
nmi_trap:
        jmp nmi_trap

; ADC and SBC over every pair of operands, the sum checked by SBC back; the routine in RAM
; runs with its immediate operand patched.
test_binary:
        cld
        lda #0
        sta ad1
        sta ad2
@next:  lda ad2
        sta rc_adc + 1
        sta rc_sbc + 1
        lda ad1
        clc
        jsr rc_adc
        sta adrl
        php
        pla
        sta adrf
        lda adrl
        sec
        jsr rc_sbc
        cmp ad1
        trap_ne
        inc ad1
        bne @next
        inc ad2
        bne @next
        rts

; Decimal ADC over all valid BCD operands against a sum by nibbles.
test_decimal:
        lda #0
        sta ad1
        sta ad2
@next:  jsr bcd_sum
        sed
        clc
        lda ad1
        adc ad2
        cld
        sta adrh
        php
        pla
        and #FC
        sta adfc
        lda adrh
        cmp adrl
        trap_ne
        lda adfc
        cmp adrf
        trap_ne
        lda ad1
        jsr bcd_inc
        sta ad1
        bcc @next
        lda #0
        sta ad1
        lda ad2
        jsr bcd_inc
        sta ad2
        bcc @next
        rts

; The BCD sum of ad1 and ad2 into adrl, carry into adrf.
bcd_sum:
        lda ad1
        and #$0F
        sta zpt
        lda ad2
        and #$0F
        clc
        adc zpt
        cmp #10
        bcc @lo
        adc #5
@lo:    sta zpt
        lda ad1
        and #$F0
        sta zpt + 1
        lda ad2
        and #$F0
        clc
        adc zpt + 1
        bcs @carry
        clc
        adc zpt
        bcs @carry
        cmp #$A0
        bcc @nocarry
@carry: sbc #$A0
        sta adrl
        lda #FC
        sta adrf
        rts
@nocarry:
        sta adrl
        lda #0
        sta adrf
        rts

; The next BCD number after A, carry set past 99.
bcd_inc:
        sed
        clc
        adc #1
        cld
        rts

; Serial port: 8 bits, no parity, and the report of a text and of the test number.
serial_init:
        lda #$0B
        sta ACIA_CMD
        lda ACIA_DATA
        rts

putc:   pha
@wait:  lda ACIA_STAT
        and #$10
        beq @wait
        pla
        sta ACIA_DATA
        rts

; The text at Y:X up to its 00.
print:  stx zpt + 4
        sty zpt + 5
        ldy #0
@loop:  lda (zpt + 4),y
        beq @done
        jsr putc
        iny
        bne @loop
@done:  rts

; The test number in hex, from the digit table.
report: lda test_case
        pha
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
        jsr putc
        lda #13
        jmp putc

.segment "RAMCODE"
; Copied to RAM: ADC and SBC with an immediate operand that the caller sets.
rc_adc: adc #$00
        rts
rc_sbc: sbc #$00
        rts

.segment "RODATA"
ptr_tst_ind:
        .addr test_ind
ind_init:
        .addr abs1, abs1 + 1, abs1 + 2, abs1 + 3
indt_init:
        .addr abst, abst + 1, abst + 2, abst + 3
hexdigits:
        .byte "0123456789ABCDEF"
msg_start:
        .byte 13, 10, "CPU TEST ", 0
msg_pass:
        .byte "PASS", 13, 10, 0
; The report's entry for a monitor that calls it from outside.
report_vec:
        .addr report

.segment "VECTORS"
        .addr nmi_trap
        .addr start
        .addr irq_brk
