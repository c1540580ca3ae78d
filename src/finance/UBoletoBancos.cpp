// The bank objects: each bank's nosso número, its check digit and the free field of the
// barcode as the banks' published layouts give them, and the remittance files: FEBRABAN
// CNAB 240 for the Caixa Econômica (SIGCB) and each bank's own CNAB 400 for the others.
#include "finance/UBoleto.h"

#include "core/Exception.h"

namespace {

[[noreturn]] void UBoletoBancos_Recusa(const QString &mensagem)
{
    throw Exception(mensagem);
}

bool UBoletoBancos_Digitos(const QString &s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// A number of the bank account or the title, zeros on the left to `tamanho`; refused when it
// holds anything but digits or is longer.
QString UBoletoBancos_Num(const QString &valor, int tamanho, const QString &campo, const QString &banco)
{
    const QString v = valor.trimmed();
    if (!UBoletoBancos_Digitos(v)) {
        UBoletoBancos_Recusa(QStringLiteral("%1 '%2' inválido para o %3: informe somente números.").arg(campo, v, banco));
    }
    if (v.size() > tamanho) {
        UBoletoBancos_Recusa(
            QStringLiteral("%1 '%2' maior que o permitido pelo %3 (%4 dígitos).").arg(campo, v, banco).arg(tamanho));
    }
    return v.rightJustified(tamanho, QLatin1Char('0'));
}

QString UBoletoBancos_NossoNum(const TTituloBoleto &t, int tamanho, const QString &banco)
{
    return UBoletoBancos_Num(t.NossoNumero, tamanho, QStringLiteral("Nosso número"), banco);
}

// 11 - remainder (weights 2 to 9), 10 and 11 giving 0.
int UBoletoBancos_Dv11(const QString &digitos)
{
    const int dv = 11 - Febraban::Resto11(digitos);
    return dv > 9 ? 0 : dv;
}

QString UBoletoBancos_TipoInscricao(bool juridica)
{
    return juridica ? QStringLiteral("02") : QStringLiteral("01");
}

// The beneficiary's kind of inscription by its document: "01" for a CPF, "02" for a CNPJ.
QString UBoletoBancos_TipoInscricaoCedente(const TCedenteBoleto &c)
{
    return UBoletoBancos_TipoInscricao(InscricaoBoleto(c.CNPJCPF).size() != 11);
}

QString UBoletoBancos_Endereco(const TSacadoBoleto &s)
{
    return s.Numero.trimmed().isEmpty() ? s.Logradouro : s.Logradouro + QLatin1Char(' ') + s.Numero.trimmed();
}

QString UBoletoBancos_Cep(const TSacadoBoleto &s)
{
    QString d;
    for (const QChar c : s.CEP) {
        if (c.isDigit()) {
            d += c;
        }
    }
    return d.left(8).rightJustified(8, QLatin1Char('0'));
}

QString UBoletoBancos_Comum(const QString &n, const QString &d)
{
    return d.isEmpty() ? n : n + QLatin1Char('-') + d;
}

// The title's first message line, as the files' message fields carry it.
QString UBoletoBancos_Mensagem(const TTituloBoleto &t, int linha)
{
    return linha < t.Mensagem.size() ? t.Mensagem.at(linha) : QString();
}

// ---------------------------------------------------------------------------------------------
// Banco do Brasil: agreements of 4 and 6 digits carry an 11-digit nosso número (agreement and
// sequence) with a check digit; an agreement of 7 digits a 17-digit one without digit.
class TBancoBrasilBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobBancoDoBrasil; }
    QString Numero() const override { return QStringLiteral("001"); }
    QString DigitoBanco() const override { return QStringLiteral("9"); }
    QString Nome() const override { return QStringLiteral("Banco do Brasil"); }
    TLayoutRemessa LayoutRemessa() const override { return c400; }

    QString Convenio(const TCedenteBoleto &c) const
    {
        const QString v = c.Convenio.trimmed();
        if (!UBoletoBancos_Digitos(v) || (v.size() != 4 && v.size() != 6 && v.size() != 7)) {
            UBoletoBancos_Recusa(QStringLiteral("Convênio '%1' inválido para o Banco do Brasil: informe 4, 6 ou 7 "
                                                "dígitos.")
                                     .arg(v));
        }
        return v;
    }
    QString NossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString conv = Convenio(c);
        return conv + UBoletoBancos_NossoNum(t, conv.size() == 4 ? 7 : conv.size() == 6 ? 5 : 10, Nome());
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString nn = NossoNumero(c, t);
        if (nn.size() == 17) {
            return QString();
        }
        // Weights 9 down to 2 from the right; the remainder is the digit, 10 is X.
        int soma = 0;
        int peso = 9;
        for (int i = nn.size() - 1; i >= 0; --i) {
            soma += nn.at(i).digitValue() * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int r = soma % 11;
        return r == 10 ? QStringLiteral("X") : QString::number(r);
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString nn = NossoNumero(c, t);
        const QString carteira = UBoletoBancos_Num(t.Carteira, 2, QStringLiteral("Carteira"), Nome());
        if (nn.size() == 17) {
            return QStringLiteral("000000") + nn + carteira;
        }
        return nn + UBoletoBancos_Num(c.Agencia, 4, QStringLiteral("Agência"), Nome()) +
               UBoletoBancos_Num(c.Conta, 8, QStringLiteral("Conta"), Nome()) + carteira;
    }

    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int numero,
                        const QDateTime &agora) const override
    {
        const QString conv = Convenio(c);
        const bool sete = conv.size() == 7;
        const QString ag = UBoletoBancos_Num(c.Agencia, 4, QStringLiteral("Agência"), Nome());
        const QString cc = UBoletoBancos_Num(c.Conta, 8, QStringLiteral("Conta"), Nome());
        QStringList r;
        TLinhaCnab h(400);
        h.N(1, 1, 0).N(2, 2, 1).A(3, 9, QStringLiteral("REMESSA")).N(10, 11, 1).A(12, 19, QStringLiteral("COBRANCA"));
        h.B(20, 26).N(27, 30, ag).A(31, 31, c.AgenciaDigito).N(32, 39, cc).A(40, 40, c.ContaDigito);
        h.N(41, 46, sete ? QString() : conv).A(47, 76, c.Nome).A(77, 94, QStringLiteral("001BANCODOBRASIL"));
        h.D(95, 100, agora.date(), "ddMMyy").N(101, 107, numero);
        // CBR641: only the header of 7-position agreements carries the leading agreement at
        // 130-136; for agreements of 4 and 6 positions 108 to 394 are blanks.
        if (sete) {
            h.B(108, 129).N(130, 136, conv).B(137, 394);
        } else {
            h.B(108, 394);
        }
        h.N(395, 400, 1);
        r << h.Texto();
        for (const TTituloBoleto &t : titulos) {
            const QString nn = NossoNumero(c, t);
            TLinhaCnab d(400);
            d.N(1, 1, sete ? 7 : 1).N(2, 3, UBoletoBancos_TipoInscricaoCedente(c)).I(4, 17, c.CNPJCPF).N(18, 21, ag);
            d.A(22, 22, c.AgenciaDigito).N(23, 30, cc).A(31, 31, c.ContaDigito);
            const QString variacao = UBoletoBancos_Num(c.Modalidade, 3, QStringLiteral("Variação da carteira"), Nome());
            // Banco do Brasil, "Leiaute de Arquivo – Padrão CNAB 400" (CBR641): the detail record of
            // type 7 for agreements of 7 positions, of type 1 for agreements up to 6 positions.
            if (sete) {
                d.N(32, 38, conv).A(39, 63, t.NumeroDocumento).N(64, 80, nn);
                d.Z(81, 82).Z(83, 84).B(85, 87).B(88, 88).B(89, 91).N(92, 94, variacao);
                d.N(95, 95, 0).Z(96, 101).B(102, 106);
            } else {
                // The type-1 record: the 6-position agreement (a 4-digit one zero-filled) at 32-37,
                // the company's 25 positions at 38-62, the 11-digit nosso número at 63-73 and its
                // digit at 74; then prestação, group of value, message indicator, prefix, variation,
                // caução, responsibility code with its digit and the bordereau, which take the six
                // positions the shorter agreement and number leave, so that from 102 on both
                // records agree.
                d.N(32, 37, conv).A(38, 62, t.NumeroDocumento).N(63, 73, nn).A(74, 74, DigitoNossoNumero(c, t));
                d.Z(75, 76).Z(77, 78).B(79, 81).B(82, 82).B(83, 85).N(86, 88, variacao);
                d.N(89, 89, 0).Z(90, 94).Z(95, 95).Z(96, 101).B(102, 106);
            }
            d.N(107, 108, UBoletoBancos_Num(t.Carteira, 2, QStringLiteral("Carteira"), Nome()));
            d.N(109, 110, 1).A(111, 120, t.NumeroDocumento).D(121, 126, t.Vencimento, "ddMMyy");
            d.V(127, 139, t.ValorDocumento).N(140, 142, QStringLiteral("001")).Z(143, 146).B(147, 147);
            d.N(148, 149, 1).A(150, 150, t.Aceite ? QStringLiteral("A") : QStringLiteral("N"));
            d.D(151, 156, t.DataDocumento, "ddMMyy").Z(157, 158).Z(159, 160).V(161, 173, t.ValorMoraJuros);
            d.Z(174, 179).Z(180, 192).Z(193, 205).Z(206, 218);
            d.N(219, 220, UBoletoBancos_TipoInscricao(t.Sacado.Juridica)).I(221, 234, t.Sacado.CNPJCPF);
            d.A(235, 271, t.Sacado.NomeSacado).B(272, 274).A(275, 314, UBoletoBancos_Endereco(t.Sacado));
            d.A(315, 326, t.Sacado.Bairro).N(327, 334, UBoletoBancos_Cep(t.Sacado)).A(335, 349, t.Sacado.Cidade);
            d.A(350, 351, t.Sacado.UF).A(352, 391, UBoletoBancos_Mensagem(t, 0)).B(392, 393).B(394, 394);
            d.N(395, 400, r.size() + 1);
            r << d.Texto();
            if (!t.PercentualMulta.isZero()) {
                // The fine: percent from the day after the due date.
                TLinhaCnab m(400);
                m.N(1, 1, 5).N(2, 3, 99).N(4, 4, 2).D(5, 10, t.Vencimento.addDays(1), "ddMMyy");
                m.V(11, 22, t.PercentualMulta).B(23, 394).N(395, 400, r.size() + 1);
                r << m.Texto();
            }
        }
        TLinhaCnab tr(400);
        tr.N(1, 1, 9).B(2, 394).N(395, 400, r.size() + 1);
        r << tr.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Santander: a 12-digit nosso número with a modulus-11 digit; the file carries its last 7
// digits and the digit. The file's transmission code is the agreement (`convenio`).
class TSantanderBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobSantander; }
    QString Numero() const override { return QStringLiteral("033"); }
    QString DigitoBanco() const override { return QStringLiteral("7"); }
    QString Nome() const override { return QStringLiteral("Santander"); }
    TLayoutRemessa LayoutRemessa() const override { return c400; }

    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &t) const override
    {
        return UBoletoBancos_NossoNum(t, 7, Nome()).rightJustified(12, QLatin1Char('0'));
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const int r = Febraban::Resto11(NossoNumero(c, t));
        return QString::number(r == 10 ? 1 : r < 2 ? 0 : 11 - r);
    }
    QString AgenciaCodigoCedente(const TCedenteBoleto &c) const override
    {
        return UBoletoBancos_Comum(c.Agencia, c.AgenciaDigito) + QLatin1String(" / ") + c.CodigoCedente;
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return QStringLiteral("9") + UBoletoBancos_Num(c.CodigoCedente, 7, QStringLiteral("Código do beneficiário"), Nome()) +
               NossoNumero(c, t) + DigitoNossoNumero(c, t) + QStringLiteral("0") +
               UBoletoBancos_Num(t.Carteira, 3, QStringLiteral("Carteira"), Nome());
    }
    static QString CodigoCarteira(const QString &carteira)
    {
        // 101 rapid with registration, 102 without registration, 201 pledge; electronic otherwise.
        const int c = carteira.trimmed().toInt();
        return c == 101 ? QStringLiteral("5") : c == 102 ? QStringLiteral("4") : c == 201 ? QStringLiteral("6")
                                                                                         : QStringLiteral("1");
    }
    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int, const QDateTime &agora) const override
    {
        const QString transmissao = UBoletoBancos_Num(c.Convenio, 20, QStringLiteral("Código de transmissão"), Nome());
        QStringList r;
        TLinhaCnab h(400);
        h.N(1, 1, 0).N(2, 2, 1).A(3, 9, QStringLiteral("REMESSA")).N(10, 11, 1).A(12, 26, QStringLiteral("COBRANCA"));
        h.N(27, 46, transmissao).A(47, 76, c.Nome).N(77, 79, QStringLiteral("033")).A(80, 94, QStringLiteral("SANTANDER"));
        h.D(95, 100, agora.date(), "ddMMyy").Z(101, 116).B(117, 391).Z(392, 394).N(395, 400, 1);
        r << h.Texto();
        Currency total;
        for (const TTituloBoleto &t : titulos) {
            const bool multa = !t.PercentualMulta.isZero();
            const QString cc = UBoletoBancos_Num(c.Conta, 8, QStringLiteral("Conta"), Nome());
            TLinhaCnab d(400);
            d.N(1, 1, 1).N(2, 3, UBoletoBancos_TipoInscricaoCedente(c)).I(4, 17, c.CNPJCPF).N(18, 37, transmissao);
            d.A(38, 62, t.NumeroDocumento).N(63, 70, NossoNumero(c, t).right(7) + DigitoNossoNumero(c, t));
            d.Z(71, 76).B(77, 77).N(78, 78, multa ? 4 : 0).V(79, 82, t.PercentualMulta).Z(83, 84).Z(85, 97);
            d.B(98, 101).D(102, 107, multa ? t.Vencimento.addDays(1) : QDate(), "ddMMyy");
            d.N(108, 108, CodigoCarteira(t.Carteira)).N(109, 110, 1).A(111, 120, t.NumeroDocumento);
            d.D(121, 126, t.Vencimento, "ddMMyy").V(127, 139, t.ValorDocumento).N(140, 142, QStringLiteral("033"));
            d.Z(143, 147).N(148, 149, 1).A(150, 150, t.Aceite ? QStringLiteral("A") : QStringLiteral("N"));
            d.D(151, 156, t.DataDocumento, "ddMMyy").Z(157, 158).Z(159, 160).V(161, 173, t.ValorMoraJuros);
            d.Z(174, 179).Z(180, 192).Z(193, 205).Z(206, 218);
            d.N(219, 220, UBoletoBancos_TipoInscricao(t.Sacado.Juridica)).I(221, 234, t.Sacado.CNPJCPF);
            d.A(235, 274, t.Sacado.NomeSacado).A(275, 314, UBoletoBancos_Endereco(t.Sacado)).A(315, 326, t.Sacado.Bairro);
            const QString cep = UBoletoBancos_Cep(t.Sacado);
            d.N(327, 331, cep.left(5)).N(332, 334, cep.mid(5)).A(335, 349, t.Sacado.Cidade).A(350, 351, t.Sacado.UF);
            d.B(352, 381).B(382, 382).A(383, 383, QStringLiteral("I")).N(384, 385, cc.right(2)).B(386, 391);
            d.Z(392, 393).B(394, 394).N(395, 400, r.size() + 1);
            r << d.Texto();
            total += t.ValorDocumento;
        }
        TLinhaCnab tr(400);
        tr.N(1, 1, 9).N(2, 7, r.size() + 1).V(8, 20, total).Z(21, 394).N(395, 400, r.size() + 1);
        r << tr.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Caixa Econômica, SIGCB: a 17-digit nosso número "14" + 15 digits (registered, issued by the
// beneficiary), the 6-digit beneficiary code with its digit; FEBRABAN CNAB 240 file.
class TCaixaBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobCaixaEconomica; }
    QString Numero() const override { return QStringLiteral("104"); }
    QString DigitoBanco() const override { return QStringLiteral("0"); }
    QString Nome() const override { return QStringLiteral("Caixa Econômica Federal"); }
    TLayoutRemessa LayoutRemessa() const override { return c240; }

    QString Beneficiario(const TCedenteBoleto &c) const
    {
        return UBoletoBancos_Num(c.CodigoCedente, 6, QStringLiteral("Código do beneficiário"), Nome());
    }
    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &t) const override
    {
        return QStringLiteral("14") + UBoletoBancos_NossoNum(t, 15, Nome());
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return QString::number(UBoletoBancos_Dv11(NossoNumero(c, t)));
    }
    QString AgenciaCodigoCedente(const TCedenteBoleto &c) const override
    {
        const QString b = Beneficiario(c);
        return c.Agencia + QLatin1String(" / ") + b + QLatin1Char('-') + QString::number(UBoletoBancos_Dv11(b));
    }
    QString NossoNumeroImpresso(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString nn = NossoNumero(c, t);
        return nn.left(2) + QLatin1Char('/') + nn.mid(2) + QLatin1Char('-') + DigitoNossoNumero(c, t);
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString b = Beneficiario(c);
        const QString nn = NossoNumero(c, t);
        const QString s = b + QString::number(UBoletoBancos_Dv11(b)) + nn.mid(2, 3) + QLatin1Char('1') + nn.mid(5, 3) +
                          QLatin1Char('4') + nn.mid(8, 9);
        return s + QString::number(UBoletoBancos_Dv11(s));
    }
    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int numero,
                        const QDateTime &agora) const override
    {
        const QString ag = UBoletoBancos_Num(c.Agencia, 5, QStringLiteral("Agência"), Nome());
        const QString b = Beneficiario(c);
        const QString insc = InscricaoBoleto(c.CNPJCPF);
        const int tipoInsc = insc.size() == 11 ? 1 : 2;
        QStringList r;
        TLinhaCnab h(240);
        h.N(1, 3, QStringLiteral("104")).Z(4, 7).N(8, 8, 0).B(9, 17).N(18, 18, tipoInsc).I(19, 32, c.CNPJCPF);
        h.Z(33, 52).N(53, 57, ag).A(58, 58, c.AgenciaDigito).N(59, 64, b).Z(65, 71).Z(72, 72).A(73, 102, c.Nome);
        h.A(103, 132, QStringLiteral("CAIXA ECONOMICA FEDERAL")).B(133, 142).N(143, 143, 1);
        h.D(144, 151, agora.date(), "ddMMyyyy").N(152, 157, agora.time().toString(QStringLiteral("HHmmss")));
        h.N(158, 163, numero).N(164, 166, QStringLiteral("101")).Z(167, 171).B(172, 191);
        h.A(192, 211, QStringLiteral("REMESSA-PRODUCAO")).B(212, 215).B(216, 240);
        r << h.Texto();
        TLinhaCnab hl(240);
        hl.N(1, 3, QStringLiteral("104")).N(4, 7, 1).N(8, 8, 1).A(9, 9, QStringLiteral("R")).N(10, 11, 1).Z(12, 13);
        hl.N(14, 16, QStringLiteral("060")).B(17, 17).N(18, 18, tipoInsc).I(19, 33, c.CNPJCPF).N(34, 39, b).Z(40, 53);
        hl.N(54, 58, ag).A(59, 59, c.AgenciaDigito).N(60, 65, b).Z(66, 72).Z(73, 73).A(74, 103, c.Nome);
        hl.B(104, 143).B(144, 183).N(184, 191, numero).D(192, 199, agora.date(), "ddMMyyyy").Z(200, 207).B(208, 240);
        r << hl.Texto();
        int registro = 0;
        Currency total;
        for (const TTituloBoleto &t : titulos) {
            const QString nn = NossoNumero(c, t);
            const bool juros = !t.ValorMoraJuros.isZero();
            TLinhaCnab p(240);
            p.N(1, 3, QStringLiteral("104")).N(4, 7, 1).N(8, 8, 3).N(9, 13, ++registro).A(14, 14, QStringLiteral("P"));
            p.B(15, 15).N(16, 17, 1).N(18, 22, ag).A(23, 23, c.AgenciaDigito).N(24, 29, b).Z(30, 37).Z(38, 40);
            p.N(41, 42, nn.left(2)).N(43, 57, nn.mid(2)).N(58, 58, 1).N(59, 59, 1).N(60, 60, 2).N(61, 61, 2);
            p.N(62, 62, 0).A(63, 73, t.NumeroDocumento).B(74, 77).D(78, 85, t.Vencimento, "ddMMyyyy");
            p.V(86, 100, t.ValorDocumento).Z(101, 105).Z(106, 106).N(107, 108, 2);
            p.A(109, 109, t.Aceite ? QStringLiteral("A") : QStringLiteral("N")).D(110, 117, t.DataDocumento, "ddMMyyyy");
            p.N(118, 118, juros ? 1 : 3).D(119, 126, juros ? t.Vencimento.addDays(1) : QDate(), "ddMMyyyy");
            p.V(127, 141, t.ValorMoraJuros).N(142, 142, 0).Z(143, 150).Z(151, 165).Z(166, 180).Z(181, 195);
            p.A(196, 220, t.NumeroDocumento).N(221, 221, 3).Z(222, 223).N(224, 224, 1).N(225, 227, 120);
            p.N(228, 229, 9).Z(230, 239).B(240, 240);
            r << p.Texto();
            TLinhaCnab q(240);
            q.N(1, 3, QStringLiteral("104")).N(4, 7, 1).N(8, 8, 3).N(9, 13, ++registro).A(14, 14, QStringLiteral("Q"));
            q.B(15, 15).N(16, 17, 1).N(18, 18, t.Sacado.Juridica ? 2 : 1).I(19, 33, t.Sacado.CNPJCPF);
            q.A(34, 73, t.Sacado.NomeSacado).A(74, 113, UBoletoBancos_Endereco(t.Sacado)).A(114, 128, t.Sacado.Bairro);
            const QString cep = UBoletoBancos_Cep(t.Sacado);
            q.N(129, 133, cep.left(5)).N(134, 136, cep.mid(5)).A(137, 151, t.Sacado.Cidade).A(152, 153, t.Sacado.UF);
            q.N(154, 154, 0).Z(155, 169).B(170, 209).Z(210, 212).B(213, 232).B(233, 240);
            r << q.Texto();
            if (!t.PercentualMulta.isZero()) {
                TLinhaCnab rr(240);
                rr.N(1, 3, QStringLiteral("104")).N(4, 7, 1).N(8, 8, 3).N(9, 13, ++registro).A(14, 14, QStringLiteral("R"));
                rr.B(15, 15).N(16, 17, 1).N(18, 18, 0).Z(19, 26).Z(27, 41).N(42, 42, 0).Z(43, 50).Z(51, 65);
                rr.N(66, 66, 2).D(67, 74, t.Vencimento.addDays(1), "ddMMyyyy").V(75, 89, t.PercentualMulta);
                rr.B(90, 99).A(100, 139, UBoletoBancos_Mensagem(t, 0)).A(140, 179, UBoletoBancos_Mensagem(t, 1));
                rr.B(180, 229).B(230, 240);
                r << rr.Texto();
            }
            total += t.ValorDocumento;
        }
        TLinhaCnab tl(240);
        tl.N(1, 3, QStringLiteral("104")).N(4, 7, 1).N(8, 8, 5).B(9, 17).N(18, 23, registro + 2);
        tl.N(24, 29, titulos.size()).V(30, 46, total).Z(47, 52).Z(53, 69).Z(70, 75).Z(76, 92).B(93, 123).B(124, 240);
        r << tl.Texto();
        TLinhaCnab ta(240);
        ta.N(1, 3, QStringLiteral("104")).N(4, 7, 9999).N(8, 8, 9).B(9, 17).N(18, 23, 1).N(24, 29, r.size() + 1);
        ta.B(30, 35).B(36, 240);
        r << ta.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Bradesco: an 11-digit nosso número whose digit (weights 2 to 7 over portfolio and number)
// is "P" for remainder 1; the file names the company by the code the bank gave it.
class TBradescoBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobBradesco; }
    QString Numero() const override { return QStringLiteral("237"); }
    QString DigitoBanco() const override { return QStringLiteral("2"); }
    QString Nome() const override { return QStringLiteral("Bradesco"); }
    TLayoutRemessa LayoutRemessa() const override { return c400; }

    QString Carteira(const TTituloBoleto &t) const
    {
        return UBoletoBancos_Num(t.Carteira, 2, QStringLiteral("Carteira"), Nome());
    }
    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &t) const override
    {
        return UBoletoBancos_NossoNum(t, 11, Nome());
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const int r = Febraban::Resto11(Carteira(t) + NossoNumero(c, t), 7);
        return r == 0 ? QStringLiteral("0") : r == 1 ? QStringLiteral("P") : QString::number(11 - r);
    }
    QString NossoNumeroImpresso(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return Carteira(t) + QLatin1Char('/') + NossoNumero(c, t) + QLatin1Char('-') + DigitoNossoNumero(c, t);
    }
    QString AgenciaCodigoCedente(const TCedenteBoleto &c) const override
    {
        return UBoletoBancos_Comum(c.Agencia, c.AgenciaDigito) + QLatin1String(" / ") + c.CodigoCedente;
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return UBoletoBancos_Num(c.Agencia, 4, QStringLiteral("Agência"), Nome()) + Carteira(t) + NossoNumero(c, t) +
               UBoletoBancos_Num(c.Conta, 7, QStringLiteral("Conta"), Nome()) + QLatin1Char('0');
    }
    bool NomePeloLugarNoDia() const override { return true; }
    QString NomeArquivoRemessa(const TCedenteBoleto &, int, const QDateTime &agora, int sequencia) const override
    {
        // "CB", day, month and the file's place among the day's files, 01 to 99: the name
        // "CBDDMM??.REM" of Bradesco's CNAB 400 remittance layout, "??" telling the day's files apart.
        if (sequencia < 1 || sequencia > 99) {
            return QString();
        }
        return QStringLiteral("CB%1%2.REM")
            .arg(agora.date().toString(QStringLiteral("ddMM")))
            .arg(sequencia, 2, 10, QLatin1Char('0'));
    }
    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int numero,
                        const QDateTime &agora) const override
    {
        QStringList r;
        TLinhaCnab h(400);
        h.N(1, 1, 0).N(2, 2, 1).A(3, 9, QStringLiteral("REMESSA")).N(10, 11, 1).A(12, 26, QStringLiteral("COBRANCA"));
        h.N(27, 46, UBoletoBancos_Num(c.CodigoCedente, 20, QStringLiteral("Código da empresa"), Nome()));
        h.A(47, 76, c.Nome).N(77, 79, QStringLiteral("237")).A(80, 94, QStringLiteral("BRADESCO"));
        h.D(95, 100, agora.date(), "ddMMyy").B(101, 108).A(109, 110, QStringLiteral("MX")).N(111, 117, numero);
        h.B(118, 394).N(395, 400, 1);
        r << h.Texto();
        for (const TTituloBoleto &t : titulos) {
            const bool multa = !t.PercentualMulta.isZero();
            TLinhaCnab d(400);
            d.N(1, 1, 1).Z(2, 6).Z(7, 7).Z(8, 12).Z(13, 19).Z(20, 20);
            d.N(21, 21, 0).N(22, 24, Carteira(t)).N(25, 29, UBoletoBancos_Num(c.Agencia, 5, QStringLiteral("Agência"), Nome()));
            d.N(30, 36, UBoletoBancos_Num(c.Conta, 7, QStringLiteral("Conta"), Nome())).A(37, 37, c.ContaDigito);
            d.A(38, 62, t.NumeroDocumento).Z(63, 65).N(66, 66, multa ? 2 : 0).V(67, 70, t.PercentualMulta);
            d.N(71, 81, NossoNumero(c, t)).A(82, 82, DigitoNossoNumero(c, t)).Z(83, 92).N(93, 93, 2);
            d.A(94, 94, QStringLiteral("N")).B(95, 104).B(105, 105).N(106, 106, 2).B(107, 108).N(109, 110, 1);
            d.A(111, 120, t.NumeroDocumento).D(121, 126, t.Vencimento, "ddMMyy").V(127, 139, t.ValorDocumento);
            d.Z(140, 142).Z(143, 147).N(148, 149, 1).A(150, 150, QStringLiteral("N")).D(151, 156, t.DataDocumento, "ddMMyy");
            d.Z(157, 158).Z(159, 160).V(161, 173, t.ValorMoraJuros).Z(174, 179).Z(180, 192).Z(193, 205).Z(206, 218);
            d.N(219, 220, UBoletoBancos_TipoInscricao(t.Sacado.Juridica)).I(221, 234, t.Sacado.CNPJCPF);
            d.A(235, 274, t.Sacado.NomeSacado).A(275, 314, UBoletoBancos_Endereco(t.Sacado)).B(315, 326);
            const QString cep = UBoletoBancos_Cep(t.Sacado);
            d.N(327, 331, cep.left(5)).N(332, 334, cep.mid(5)).A(335, 394, UBoletoBancos_Mensagem(t, 0));
            d.N(395, 400, r.size() + 1);
            r << d.Texto();
        }
        TLinhaCnab tr(400);
        tr.N(1, 1, 9).B(2, 394).N(395, 400, r.size() + 1);
        r << tr.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Itaú: an 8-digit nosso número with its modulus-10 digit over agency, account, portfolio and
// number (portfolio and number alone for the portfolios 126, 131, 146, 150 and 168).
class TItauBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobItau; }
    QString Numero() const override { return QStringLiteral("341"); }
    QString DigitoBanco() const override { return QStringLiteral("7"); }
    QString Nome() const override { return QStringLiteral("Banco Itaú"); }
    TLayoutRemessa LayoutRemessa() const override { return c400; }

    QString Carteira(const TTituloBoleto &t) const
    {
        return UBoletoBancos_Num(t.Carteira, 3, QStringLiteral("Carteira"), Nome());
    }
    QString Ag(const TCedenteBoleto &c) const { return UBoletoBancos_Num(c.Agencia, 4, QStringLiteral("Agência"), Nome()); }
    QString Cc(const TCedenteBoleto &c) const { return UBoletoBancos_Num(c.Conta, 5, QStringLiteral("Conta"), Nome()); }
    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &t) const override
    {
        return UBoletoBancos_NossoNum(t, 8, Nome());
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString cart = Carteira(t);
        const bool soCarteira = QStringList{QStringLiteral("126"), QStringLiteral("131"), QStringLiteral("146"),
                                            QStringLiteral("150"), QStringLiteral("168")}
                                    .contains(cart);
        return QString::number(
            Febraban::Modulo10((soCarteira ? QString() : Ag(c) + Cc(c)) + cart + NossoNumero(c, t)));
    }
    QString NossoNumeroImpresso(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return Carteira(t) + QLatin1Char('/') + NossoNumero(c, t) + QLatin1Char('-') + DigitoNossoNumero(c, t);
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return Carteira(t) + NossoNumero(c, t) + DigitoNossoNumero(c, t) + Ag(c) + Cc(c) +
               QString::number(Febraban::Modulo10(Ag(c) + Cc(c))) + QStringLiteral("000");
    }
    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int, const QDateTime &agora) const override
    {
        const QString dac = QString::number(Febraban::Modulo10(Ag(c) + Cc(c)));
        QStringList r;
        TLinhaCnab h(400);
        h.N(1, 1, 0).N(2, 2, 1).A(3, 9, QStringLiteral("REMESSA")).N(10, 11, 1).A(12, 26, QStringLiteral("COBRANCA"));
        h.N(27, 30, Ag(c)).Z(31, 32).N(33, 37, Cc(c)).N(38, 38, dac).B(39, 46).A(47, 76, c.Nome);
        h.N(77, 79, QStringLiteral("341")).A(80, 94, QStringLiteral("BANCO ITAU SA")).D(95, 100, agora.date(), "ddMMyy");
        h.B(101, 394).N(395, 400, 1);
        r << h.Texto();
        for (const TTituloBoleto &t : titulos) {
            TLinhaCnab d(400);
            d.N(1, 1, 1).N(2, 3, UBoletoBancos_TipoInscricaoCedente(c)).I(4, 17, c.CNPJCPF).N(18, 21, Ag(c)).Z(22, 23).N(24, 28, Cc(c));
            d.N(29, 29, dac).B(30, 33).Z(34, 37).A(38, 62, t.NumeroDocumento).N(63, 70, NossoNumero(c, t)).Z(71, 83);
            d.N(84, 86, Carteira(t)).B(87, 107).A(108, 108, QStringLiteral("I")).N(109, 110, 1);
            d.A(111, 120, t.NumeroDocumento).D(121, 126, t.Vencimento, "ddMMyy").V(127, 139, t.ValorDocumento);
            d.N(140, 142, QStringLiteral("341")).Z(143, 147).N(148, 149, 1);
            d.A(150, 150, t.Aceite ? QStringLiteral("A") : QStringLiteral("N")).D(151, 156, t.DataDocumento, "ddMMyy");
            d.Z(157, 158).Z(159, 160).V(161, 173, t.ValorMoraJuros).Z(174, 179).Z(180, 192).Z(193, 205).Z(206, 218);
            d.N(219, 220, UBoletoBancos_TipoInscricao(t.Sacado.Juridica)).I(221, 234, t.Sacado.CNPJCPF);
            d.A(235, 264, t.Sacado.NomeSacado).B(265, 274).A(275, 314, UBoletoBancos_Endereco(t.Sacado));
            d.A(315, 326, t.Sacado.Bairro).N(327, 334, UBoletoBancos_Cep(t.Sacado)).A(335, 349, t.Sacado.Cidade);
            d.A(350, 351, t.Sacado.UF).B(352, 381).B(382, 385).Z(386, 391).Z(392, 393).B(394, 394);
            d.N(395, 400, r.size() + 1);
            r << d.Texto();
            if (!t.PercentualMulta.isZero()) {
                TLinhaCnab m(400);
                m.N(1, 1, 2).N(2, 2, 2).D(3, 10, t.Vencimento.addDays(1), "ddMMyyyy").V(11, 23, t.PercentualMulta);
                m.B(24, 394).N(395, 400, r.size() + 1);
                r << m.Texto();
            }
        }
        TLinhaCnab tr(400);
        tr.N(1, 1, 9).B(2, 394).N(395, 400, r.size() + 1);
        r << tr.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Sicredi: cooperative (agency), post (the agency's digit) and the 5-digit beneficiary code;
// the nosso número is the launch year, the byte 2 (issued by the beneficiary), a 5-digit
// sequence and a modulus-11 digit over cooperative, post, beneficiary and number.
class TSicrediBoleto : public TBancoBoleto
{
public:
    TTipoCobranca Tipo() const override { return cobSicred; }
    QString Numero() const override { return QStringLiteral("748"); }
    QString DigitoBanco() const override { return QStringLiteral("X"); }
    QString Nome() const override { return QStringLiteral("Sicredi"); }
    TLayoutRemessa LayoutRemessa() const override { return c400; }

    QString Coop(const TCedenteBoleto &c) const { return UBoletoBancos_Num(c.Agencia, 4, QStringLiteral("Cooperativa"), Nome()); }
    QString Posto(const TCedenteBoleto &c) const { return UBoletoBancos_Num(c.AgenciaDigito, 2, QStringLiteral("Posto"), Nome()); }
    QString Benef(const TCedenteBoleto &c) const
    {
        return UBoletoBancos_Num(c.CodigoCedente, 5, QStringLiteral("Código do beneficiário"), Nome());
    }
    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &t) const override
    {
        const QDate ano = t.DataDocumento.isValid() ? t.DataDocumento : t.DataProcessamento.date();
        return ano.toString(QStringLiteral("yy")) + QLatin1Char('2') + UBoletoBancos_NossoNum(t, 5, Nome());
    }
    QString DigitoNossoNumero(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        return QString::number(UBoletoBancos_Dv11(Coop(c) + Posto(c) + Benef(c) + NossoNumero(c, t)));
    }
    QString NossoNumeroImpresso(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString nn = NossoNumero(c, t);
        return nn.left(2) + QLatin1Char('/') + nn.mid(2) + QLatin1Char('-') + DigitoNossoNumero(c, t);
    }
    QString AgenciaCodigoCedente(const TCedenteBoleto &c) const override
    {
        return Coop(c) + QLatin1Char('.') + Posto(c) + QLatin1Char('.') + Benef(c);
    }
    QString CampoLivre(const TCedenteBoleto &c, const TTituloBoleto &t) const override
    {
        const QString s = QStringLiteral("11") + NossoNumero(c, t) + DigitoNossoNumero(c, t) + Coop(c) + Posto(c) +
                          Benef(c) + (t.ValorDocumento.isZero() ? QLatin1Char('0') : QLatin1Char('1')) + QLatin1Char('0');
        return s + QString::number(UBoletoBancos_Dv11(s));
    }
    bool NomePeloLugarNoDia() const override { return true; }
    QString NomeArquivoRemessa(const TCedenteBoleto &c, int, const QDateTime &agora, int sequencia) const override
    {
        // Beneficiary code, the month (1 to 9, O, N, D) and the day; the day's first file ends in
        // ".CRM", the second to the ninth in ".RM2" to ".RM9" (the naming of remittance files in
        // Sicredi's CNAB 400 collection manual).
        if (sequencia < 1 || sequencia > 9) {
            return QString();
        }
        const int mes = agora.date().month();
        const QString m = mes < 10 ? QString::number(mes) : QString(QLatin1Char("OND"[mes - 10]));
        const QString base = Benef(c) + m + agora.date().toString(QStringLiteral("dd"));
        return base + (sequencia == 1 ? QStringLiteral(".CRM") : QStringLiteral(".RM%1").arg(sequencia));
    }
    QStringList Remessa(const TCedenteBoleto &c, const QList<TTituloBoleto> &titulos, int numero,
                        const QDateTime &agora) const override
    {
        QStringList r;
        TLinhaCnab h(400);
        h.N(1, 1, 0).N(2, 2, 1).A(3, 9, QStringLiteral("REMESSA")).N(10, 11, 1).A(12, 26, QStringLiteral("COBRANCA"));
        h.N(27, 31, Benef(c)).I(32, 45, c.CNPJCPF).B(46, 76).N(77, 79, QStringLiteral("748"));
        h.A(80, 94, QStringLiteral("SICREDI")).D(95, 102, agora.date(), "yyyyMMdd").B(103, 110).N(111, 117, numero);
        h.B(118, 390).A(391, 394, QStringLiteral("2.00")).N(395, 400, 1);
        r << h.Texto();
        for (const TTituloBoleto &t : titulos) {
            TLinhaCnab d(400);
            d.N(1, 1, 1).A(2, 2, QStringLiteral("A")).A(3, 3, QStringLiteral("A")).A(4, 4, QStringLiteral("A"));
            d.B(5, 16).A(17, 17, QStringLiteral("A")).A(18, 18, QStringLiteral("A")).A(19, 19, QStringLiteral("A"));
            d.B(20, 47).N(48, 56, NossoNumero(c, t) + DigitoNossoNumero(c, t)).B(57, 62).D(63, 70, agora.date(), "yyyyMMdd");
            d.B(71, 71).A(72, 72, QStringLiteral("N")).B(73, 73).A(74, 74, QStringLiteral("B"));
            d.N(75, 76, t.Parcela % 100).N(77, 78, t.TotalParcelas % 100).B(79, 82).Z(83, 92).V(93, 96, t.PercentualMulta);
            d.B(97, 108).N(109, 110, 1).A(111, 120, t.NumeroDocumento).D(121, 126, t.Vencimento, "ddMMyy");
            d.V(127, 139, t.ValorDocumento).B(140, 148).A(149, 149, QStringLiteral("A"));
            d.A(150, 150, t.Aceite ? QStringLiteral("S") : QStringLiteral("N")).D(151, 156, t.DataDocumento, "ddMMyy");
            d.Z(157, 158).Z(159, 160).V(161, 173, t.ValorMoraJuros).Z(174, 179).Z(180, 192).Z(193, 205).Z(206, 218);
            d.N(219, 219, t.Sacado.Juridica ? 2 : 1).N(220, 220, 0).I(221, 234, t.Sacado.CNPJCPF);
            d.A(235, 274, t.Sacado.NomeSacado).A(275, 314, UBoletoBancos_Endereco(t.Sacado)).Z(315, 319).Z(320, 325);
            d.B(326, 326).N(327, 334, UBoletoBancos_Cep(t.Sacado)).Z(335, 339).B(340, 353).B(354, 394);
            d.N(395, 400, r.size() + 1);
            r << d.Texto();
        }
        TLinhaCnab tr(400);
        tr.N(1, 1, 9).N(2, 2, 1).N(3, 5, QStringLiteral("748")).N(6, 10, Benef(c)).B(11, 394).N(395, 400, r.size() + 1);
        r << tr.Texto();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// A bank kind whose layout this system does not carry: it keeps the bank's name and refuses
// every title before anything is marked.
class TBancoSemLeiaute : public TBancoBoleto
{
public:
    TBancoSemLeiaute(TTipoCobranca tipo, QString numero, QString digito, QString nome)
        : m_tipo(tipo), m_numero(std::move(numero)), m_digito(std::move(digito)), m_nome(std::move(nome))
    {
    }
    TTipoCobranca Tipo() const override { return m_tipo; }
    QString Numero() const override { return m_numero; }
    QString DigitoBanco() const override { return m_digito; }
    QString Nome() const override { return m_nome; }
    TLayoutRemessa LayoutRemessa() const override { return c400; }
    [[noreturn]] void Recusar() const
    {
        if (m_tipo == cobNenhum) {
            UBoletoBancos_Recusa(
                QStringLiteral("O boleto não pode ser gerado pois o banco da conta não tem leiaute de boleto."));
        }
        UBoletoBancos_Recusa(QStringLiteral("O boleto não pode ser gerado pois o leiaute de boleto do %1 não está "
                                            "disponível.")
                                 .arg(m_nome));
    }
    void Validar(const TCedenteBoleto &, const TTituloBoleto &) const override { Recusar(); }
    QString NossoNumero(const TCedenteBoleto &, const TTituloBoleto &) const override { Recusar(); }
    QString DigitoNossoNumero(const TCedenteBoleto &, const TTituloBoleto &) const override { Recusar(); }
    QString CampoLivre(const TCedenteBoleto &, const TTituloBoleto &) const override { Recusar(); }
    QStringList Remessa(const TCedenteBoleto &, const QList<TTituloBoleto> &, int, const QDateTime &) const override
    {
        Recusar();
    }

private:
    TTipoCobranca m_tipo;
    QString m_numero;
    QString m_digito;
    QString m_nome;
};

} // namespace

std::unique_ptr<TBancoBoleto> CriarBancoBoleto(TTipoCobranca tipo)
{
    switch (tipo) {
    case cobBancoDoBrasil:
        return std::make_unique<TBancoBrasilBoleto>();
    case cobSantander:
        return std::make_unique<TSantanderBoleto>();
    case cobCaixaEconomica:
        return std::make_unique<TCaixaBoleto>();
    case cobBradesco:
        return std::make_unique<TBradescoBoleto>();
    case cobItau:
        return std::make_unique<TItauBoleto>();
    case cobSicred:
        return std::make_unique<TSicrediBoleto>();
    case cobBancoDoNordeste:
        return std::make_unique<TBancoSemLeiaute>(tipo, QStringLiteral("004"), QStringLiteral("3"),
                                                  QStringLiteral("Banco do Nordeste"));
    case cobHSBC:
        return std::make_unique<TBancoSemLeiaute>(tipo, QStringLiteral("399"), QStringLiteral("9"), QStringLiteral("HSBC"));
    case cobCaixaSicob:
        return std::make_unique<TBancoSemLeiaute>(tipo, QStringLiteral("104"), QStringLiteral("0"),
                                                  QStringLiteral("Caixa Econômica Federal (SICOB)"));
    case cobNenhum:
        break;
    }
    return std::make_unique<TBancoSemLeiaute>(cobNenhum, QStringLiteral("000"), QStringLiteral("0"), QString());
}
