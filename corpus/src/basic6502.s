; A tiny BASIC interpreter in a 2 KiB ROM at F800 (6502). Idioms: the ROM begins with its
; tables: statement handlers as words holding the address minus one (entered by RTS),
; function handlers as plain words, an operator table of a precedence byte and a handler
; word, keywords with bit 7 set on the last letter; error messages likewise; five-byte
; floating-point constants; error entries chained by the BIT skip; the routine that reads the
; next character is copied to zero page (its bytes are instructions that run elsewhere).

TOKEN_END   = $80
INBUF       = $0200
CHROUT      = $FFD2
CHRIN       = $FFCF
.import __CHRGET_LOAD__, __CHRGET_SIZE__

.zeropage
txtptr  = $C7           ; inside chrget's copy: the operand of its LDA
index:  .res 2
fac:    .res 5
arg:    .res 5
errnum: .res 1
varptr: .res 2
linnum: .res 2
stack:  .res 1

.segment "TABLES"
; Statement handlers, address minus one, in token order from 80.
stmt_table:
        .word st_end-1, st_for-1, st_next-1, st_data-1, st_input-1
        .word st_dim-1, st_read-1, st_let-1, st_goto-1, st_run-1
        .word st_if-1, st_restore-1, st_gosub-1, st_return-1, st_rem-1
        .word st_stop-1, st_print-1, st_list-1, st_clear-1, st_new-1
; Function handlers, plain addresses, tokens from 94.
func_table:
        .word fn_sgn, fn_int, fn_abs, fn_peek, fn_len, fn_chr
; Operators: precedence, then handler minus one.
op_table:
        .byte $79
        .word op_add-1
        .byte $79
        .word op_sub-1
        .byte $7B
        .word op_mul-1
        .byte $7B
        .word op_div-1
        .byte $50
        .word op_and-1
        .byte $46
        .word op_or-1
; Keywords, bit 7 set on the last letter, ended by a zero byte.
.macro kw text
        .repeat .strlen(text) - 1, i
        .byte .strat(text, i)
        .endrepeat
        .byte .strat(text, .strlen(text) - 1) | $80
.endmacro
keywords:
        kw "END"
        kw "FOR"
        kw "NEXT"
        kw "DATA"
        kw "INPUT"
        kw "DIM"
        kw "READ"
        kw "LET"
        kw "GOTO"
        kw "RUN"
        kw "IF"
        kw "RESTORE"
        kw "GOSUB"
        kw "RETURN"
        kw "REM"
        kw "STOP"
        kw "PRINT"
        kw "LIST"
        kw "CLEAR"
        kw "NEW"
        kw "SGN"
        kw "INT"
        kw "ABS"
        kw "PEEK"
        kw "LEN"
        kw "CHR$"
        .byte 0
; Error messages, in the same form.
errors:
        kw "NEXT WITHOUT FOR"
        kw "SYNTAX"
        kw "RETURN WITHOUT GOSUB"
        kw "OUT OF DATA"
        kw "ILLEGAL QUANTITY"
        kw "OVERFLOW"
        kw "OUT OF MEMORY"
        kw "UNDEF'D STATEMENT"
        kw "DIVISION BY ZERO"
        .byte 0
; Floating-point constants: exponent and four mantissa bytes.
fp_one:     .byte $81, $00, $00, $00, $00
fp_half:    .byte $80, $00, $00, $00, $00
fp_ten:     .byte $84, $20, $00, $00, $00
fp_pi:      .byte $82, $49, $0F, $DA, $A1
fp_log2:    .byte $80, $31, $72, $17, $F8
ready:      .byte $0D, "READY.", $0D, 0

.code
; Error entries: each loads its number and skips the next load with BIT absolute.
err_nf: ldx #0
        .byte $2C
err_sn: ldx #1
        .byte $2C
err_rg: ldx #2
        .byte $2C
err_od: ldx #3
        .byte $2C
err_fc: ldx #4
        .byte $2C
err_ov: ldx #5
        .byte $2C
err_om: ldx #6
        .byte $2C
err_us: ldx #7
        .byte $2C
err_dz: ldx #8
error:  stx errnum
        ldy #0
@skip:  dex
        bmi @print
@word:  lda errors,y
        iny
        asl a
        bcc @word
        bcs @skip
@print: lda errors,y
        pha
        and #$7F
        jsr CHROUT
        iny
        pla
        bpl @print
        jmp warm

; Prints the zero-terminated text at A (low) and Y (high).
strout: sta index
        sty index+1
        ldy #0
@loop:  lda (index),y
        beq @done
        jsr CHROUT
        iny
        bne @loop
@done:  rts

; Executes the statement whose token is in A: pushes its handler minus one and lets the
; character reader return into it.
execute:
        sec
        sbc #TOKEN_END
        bcc st_let
        cmp #20
        bcs @func
        asl a
        tay
        lda stmt_table+1,y
        pha
        lda stmt_table,y
        pha
        jmp chrget
@func:  sbc #20
        cmp #6
        bcs @bad
        asl a
        tay
        lda func_table,y
        sta index
        lda func_table+1,y
        sta index+1
        jmp (index)
@bad:   jmp err_sn

; Evaluates a binary operator: X holds its index times three in the operator table.
operate:
        lda op_table+2,x
        pha
        lda op_table+1,x
        pha
        rts

st_end:
st_stop:
        jmp warm
st_for: jsr getnum
        jsr push_loop
        rts
st_next:
        lda stack
        bne @ok
        jmp err_nf
@ok:    dec stack
        rts
st_data:
st_rem: jsr chrget
        bne st_rem
        rts
st_input:
        jsr CHRIN
        sta INBUF
        rts
st_dim: jsr getnum
        lda fac+1
        cmp #100
        bcc @ok
        jmp err_om
@ok:    rts
st_read:
        jmp err_od
st_let: jsr getnum
        lda fac
        ldy #0
        sta (varptr),y
        rts
st_goto:
        jsr getnum
        lda fac
        sta linnum
        lda fac+1
        sta linnum+1
        rts
st_run: lda #0
        sta stack
        jmp st_goto
st_if:  jsr getnum
        lda fac
        bne @true
        jmp st_rem
@true:  rts
st_restore:
        lda #0
        sta index
        rts
st_gosub:
        jsr push_loop
        jmp st_goto
st_return:
        lda stack
        bne @ok
        jmp err_rg
@ok:    dec stack
        rts
st_print:
        jsr chrget
        beq @done
        jsr CHROUT
        jmp st_print
@done:  lda #$0D
        jmp CHROUT
st_list:
        lda #<keywords
        ldy #>keywords
        jmp strout
st_clear:
st_new: lda #0
        sta varptr
        sta varptr+1
        rts

fn_sgn: lda fac
        beq @done
        lda #1
        sta fac
@done:  rts
fn_int: lda #0
        sta fac+4
        rts
fn_abs: lsr fac+1
        asl fac+1
        rts
fn_peek:
        ldy #0
        lda (fac+1),y
        sta fac
        rts
fn_len: ldy #0
@loop:  lda (varptr),y
        beq @done
        iny
        bne @loop
@done:  sty fac
        rts
fn_chr: lda fac
        jmp CHROUT

op_add: clc
        lda fac
        adc arg
        sta fac
        bcc @done
        jmp err_ov
@done:  rts
op_sub: sec
        lda fac
        sbc arg
        sta fac
        rts
op_mul: ldx #8
        lda #0
@loop:  lsr arg
        bcc @skip
        clc
        adc fac
@skip:  ror a
        ror fac+1
        dex
        bne @loop
        sta fac
        rts
op_div: lda arg
        bne @ok
        jmp err_dz
@ok:    rts
op_and: lda fac
        and arg
        sta fac
        rts
op_or:  lda fac
        ora arg
        sta fac
        rts

; Reads a decimal number from the text into fac.
getnum: lda #0
        sta fac
        sta fac+1
@digit: jsr chrget
        bcs @done
        and #$0F
        pha
        lda fac
        asl a
        asl a
        adc fac
        asl a
        sta fac
        pla
        adc fac
        sta fac
        jmp @digit
@done:  rts

push_loop:
        inc stack
        lda stack
        cmp #10
        bcc @ok
        jmp err_om
@ok:    rts

        .res 32, $00

; Cold start: copies the character reader to zero page, prints the banner.
cold:   sei
        cld
        ldx #$FF
        txs
        ldx #<(__CHRGET_SIZE__ - 1)
@copy:  lda __CHRGET_LOAD__,x
        sta chrget,x
        dex
        bpl @copy
        lda #<INBUF
        sta txtptr
        lda #>INBUF
        sta txtptr+1
warm:   lda #<ready
        ldy #>ready
        jsr strout
loop:   jsr chrget
        beq loop
        jsr execute
        jmp loop

nmi:    rti
irq:    pha
        lda #0
        sta stack
        pla
        rti

.segment "CHRGET"
; The character reader, run from zero page: the text pointer is its own operand.
chrget: inc txtptr
        bne chrgot
        inc txtptr+1
chrgot: lda INBUF
        cmp #':'
        bcs @done
        cmp #' '
        beq chrget
        sec
        sbc #'0'
        sec
        sbc #$D0
@done:  rts
        .assert chrgot + 1 = txtptr, error, "txtptr must be the operand of chrgot"

.segment "VECTORS"
        .addr nmi, cold, irq
