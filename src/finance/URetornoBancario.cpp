// The return layouts, field by field, as the banks publish them: FEBRABAN CNAB 240 (header of
// the file, lot, segments T and U, trailers) with the Caixa's SIGCB places for the beneficiary
// code and the nosso número, and the CNAB 400 return of Banco do Brasil (details 1 and 7),
// Santander, Bradesco, Itaú and Sicredi. Lines are read in Latin-1, one byte a position.
#include "finance/URetornoBancario.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The reason a file is refused; caught in LerRetornoBancario.
struct URetornoBancario_Falha
{
    // Text for the user, which LerRetornoBancario hands on as the Erro of its result.
    QString mensagem;
};

// A field's place in the line, counted from 1 with both ends included, as bank manuals write it.
// The default 0 to 0 means that the layout has no such field.
struct URetornoBancario_Pos
{
    int ini = 0;
    int fim = 0;
    bool existe() const { return ini > 0; }
};

// One line of the file, its fields read by position with their form checked.
class URetornoBancario_Linha
{
public:
    // Keeps its own text, so the views handed out by W stay valid as long as this line object
    // lives and is not changed.
    URetornoBancario_Linha(const QString &texto, int numero) : m_texto(texto), m_numero(numero) {}

    int Numero() const { return m_numero; }
    int Tamanho() const { return int(m_texto.size()); }

    // Ends the reading of the whole file, not just of this line: the exception goes up to
    // LerRetornoBancario. Being noreturn, it lets the callers leave out a return after it.
    [[noreturn]] void Erro(const QString &mensagem) const
    {
        // The message goes in last, so a percent sign copied into it from the file is not taken
        // for a place marker.
        throw URetornoBancario_Falha{QStringLiteral("Linha %1: %2").arg(m_numero).arg(mensagem)};
    }

    // The positions as they are (a view into the line).
    QStringView W(int ini, int fim) const
    {
        // The readers below reach the text through this check, so a wrong position in a layout
        // raises an error instead of reading a neighbour or nothing. Positions 109 to 110 become
        // mid(108, 2).
        if (ini < 1 || fim < ini || fim > m_texto.size()) {
            Erro(QStringLiteral("as posições %1 a %2 estão fora da linha de %3 caracteres.")
                     .arg(ini)
                     .arg(fim)
                     .arg(m_texto.size()));
        }
        return QStringView(m_texto).mid(ini - 1, fim - ini + 1);
    }
    QString A(int ini, int fim) const { return W(ini, fim).toString(); }
    QString A(URetornoBancario_Pos p) const { return A(p.ini, p.fim); }
    QString T(int ini, int fim) const { return W(ini, fim).trimmed().toString(); }

    // Whether the positions hold only digits; blanks only: `vazio` is set.
    bool SoDigitos(QStringView v, bool &vazio) const
    {
        // Both flags start true and are cleared by the first character that does not fit. "0012"
        // is digits, four blanks set `vazio`, and "12  " is neither, which the callers treat as an
        // error.
        bool digitos = true;
        bool brancos = true;
        for (const QChar c : v) {
            const char16_t u = c.unicode();
            digitos = digitos && u >= u'0' && u <= u'9';
            brancos = brancos && u == u' ';
        }
        vazio = brancos;
        return digitos;
    }

    // Digits, or blanks for a field the bank left empty (""); anything else is an error.
    QString Digitos(int ini, int fim, const char *campo) const
    {
        // The result stays text, so leading zeros survive: "0042" comes back as "0042". A field
        // that mixes digits and blanks is refused, not trimmed.
        const QStringView v = W(ini, fim);
        bool vazio = false;
        if (!SoDigitos(v, vazio)) {
            if (vazio) {
                return QString();
            }
            Erro(QStringLiteral("o campo %1 (posições %2 a %3) não é numérico: '%4'.")
                     .arg(QString::fromUtf8(campo))
                     .arg(ini)
                     .arg(fim)
                     .arg(v.toString()));
        }
        return v.toString();
    }
    QString Digitos(URetornoBancario_Pos p, const char *campo) const { return Digitos(p.ini, p.fim, campo); }

    // A code of digits and capital letters; anything else is an error.
    QString Codigo(int ini, int fim, const char *campo) const
    {
        // Unlike Digitos, this refuses a blank field too, so a caller whose field may be blank has
        // to test for that first, as URetornoBancario_LerMotivos does.
        const QStringView v = W(ini, fim);
        for (const QChar c : v) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
                Erro(QStringLiteral("o campo %1 (posições %2 a %3) não é um código: '%4'.")
                         .arg(QString::fromUtf8(campo))
                         .arg(ini)
                         .arg(fim)
                         .arg(v.toString()));
            }
        }
        return v.toString();
    }

    // A whole number (0 when blank).
    qint64 N(int ini, int fim, const char *campo) const
    {
        const QStringView v = W(ini, fim);
        bool vazio = false;
        if (!SoDigitos(v, vazio)) {
            if (vazio) {
                return 0;
            }
            // Runs the same test again only for its error message. It cannot return here, since
            // the field is neither digits nor blank.
            Digitos(ini, fim, campo); // raises with the field's name
        }
        // qint64 holds any number of 18 digits; the widest field read in this way has 15.
        qint64 n = 0;
        for (const QChar c : v) {
            n = n * 10 + (c.unicode() - u'0');
        }
        return n;
    }

    // Money with two decimals.
    Currency V(URetornoBancario_Pos p, const char *campo) const
    {
        // A field that the bank's layout lacks counts as zero, so the callers need no test of
        // their own.
        if (!p.existe()) {
            return Currency();
        }
        // The field counts cents and the raw value counts ten-thousandths, hence the factor of
        // 100: "0000000012345" is 12345 cents, raw 1234500, that is 123.45. A field of 15 digits
        // still fits after the multiplication.
        return Currency::fromRaw(N(p.ini, p.fim, campo) * 100);
    }
    Currency V(int ini, int fim, const char *campo) const { return V(URetornoBancario_Pos{ini, fim}, campo); }

    // A date in "ddMMyy", "ddMMyyyy" or "yyyyMMdd"; zeros or blanks give no date, a date that
    // does not exist is an error.
    QDate D(int ini, int fim, const char *formato, const char *campo) const
    {
        // This call also proves that the field is all digits, so the conversions below cannot fail
        // on a stray character. Zeros and blanks both come out as 0 and end here.
        if (N(ini, fim, campo) == 0) {
            return QDate();
        }
        const QStringView d = W(ini, fim);
        QDate data;
        if (std::strcmp(formato, "ddMMyy") == 0) {
            // Two-digit years turn at 70: "150369" is 15 March 2069 and "150370" is 15 March 1970.
            const int ano = d.mid(4, 2).toInt();
            data = QDate(ano < 70 ? 2000 + ano : 1900 + ano, d.mid(2, 2).toInt(), d.left(2).toInt());
        } else if (std::strcmp(formato, "ddMMyyyy") == 0) {
            data = QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
        } else {
            // Any format other than the two named above is read as year first: "20240315" gives
            // 2024, 03 and 15.
            data = QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
        }
        // QDate itself rejects an impossible day or month, such as "310224", the 31st of February.
        if (!data.isValid()) {
            Erro(QStringLiteral("o campo %1 (posições %2 a %3) não é uma data válida: '%4'.")
                     .arg(QString::fromUtf8(campo))
                     .arg(ini)
                     .arg(fim)
                     .arg(d.toString()));
        }
        return data;
    }
    QDate D(URetornoBancario_Pos p, const char *formato, const char *campo) const
    {
        // A position that the layout lacks gives a null date, the same result as a field of zeros.
        return p.existe() ? D(p.ini, p.fim, formato, campo) : QDate();
    }

    // A CPF or CNPJ: digits and capital letters (the alphanumeric CNPJ), zeros on the left.
    QString Inscricao(int ini, int fim) const
    {
        // Blanks pass the test and only those at the ends are trimmed, so a blank field gives an
        // empty text. Zeros on the left are kept.
        const QStringView v = W(ini, fim);
        for (const QChar c : v) {
            const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char(' ');
            if (!ok) {
                Erro(QStringLiteral("o CPF/CNPJ do beneficiário (posições %1 a %2) é inválido: '%3'.")
                         .arg(ini)
                         .arg(fim)
                         .arg(v.toString()));
            }
        }
        return v.trimmed().toString();
    }

    // A text field that must hold exactly `esperado`.
    void Fixo(int ini, int fim, const char *esperado, const QString &oQue) const
    {
        // `oQue` is the whole message, so several checks on one record can raise the same text.
        if (W(ini, fim) != QLatin1String(esperado)) {
            Erro(oQue);
        }
    }

private:
    QString m_texto;
    int m_numero;
};

// Leading zeros dropped; an all-zero field is empty.
QString URetornoBancario_SemZeros(const QString &digitos)
{
    // "0000123" gives "123", and "0000" gives "", which the callers use as the sign of a field not
    // filled in.
    qsizetype i = 0;
    while (i < digitos.size() && digitos.at(i) == QLatin1Char('0')) {
        ++i;
    }
    return digitos.mid(i);
}

// ---------------------------------------------------------------- occurrences and reasons

struct URetornoBancario_Cod
{
    // Compared as text with the two positions of the line, so a row needs its leading zero: "6"
    // would never match "06". The same number means different things at different banks, which is
    // why each layout passes its own table.
    const char *codigo;
    TTipoOcorrenciaRetorno tipo;
    const char *descricao;
};

// FEBRABAN CNAB 240, movement codes of the return.
const URetornoBancario_Cod URetornoBancario_Febraban[] = {
    {"02", toRetornoRegistroConfirmado, "Entrada Confirmada"},
    {"03", toRetornoRegistroRecusado, "Entrada Rejeitada"},
    {"04", toRetornoOutras, "Transferência de Carteira/Entrada"},
    {"05", toRetornoOutras, "Transferência de Carteira/Baixa"},
    {"06", toRetornoLiquidado, "Liquidação"},
    {"07", toRetornoOutras, "Confirmação do Recebimento da Instrução de Desconto"},
    {"08", toRetornoOutras, "Confirmação do Recebimento do Cancelamento do Desconto"},
    {"09", toRetornoBaixado, "Baixa"},
    {"11", toRetornoOutras, "Títulos em Carteira (Em Ser)"},
    {"12", toRetornoOutras, "Confirmação Recebimento Instrução de Abatimento"},
    {"13", toRetornoOutras, "Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Confirmação Recebimento Instrução Alteração de Vencimento"},
    {"15", toRetornoLiquidado, "Franco de Pagamento"},
    {"17", toRetornoLiquidado, "Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {"19", toRetornoOutras, "Confirmação Recebimento Instrução de Protesto"},
    {"20", toRetornoOutras, "Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {"23", toRetornoOutras, "Remessa a Cartório"},
    {"24", toRetornoOutras, "Retirada de Cartório e Manutenção em Carteira"},
    {"25", toRetornoBaixado, "Protestado e Baixado"},
    {"26", toRetornoRegistroRecusado, "Instrução Rejeitada"},
    {"27", toRetornoOutras, "Confirmação do Pedido de Alteração de Outros Dados"},
    {"28", toRetornoDebitoTarifas, "Débito de Tarifas/Custas"},
    {"29", toRetornoOutras, "Ocorrências do Pagador"},
    {"30", toRetornoRegistroRecusado, "Alteração de Dados Rejeitada"},
};

// Not interchangeable with the FEBRABAN table: 24 and 27 are refusals here, while there 24 is a
// withdrawal from the notary and 27 a confirmed change of data.
const URetornoBancario_Cod URetornoBancario_Bradesco[] = {
    {"02", toRetornoRegistroConfirmado, "Entrada Confirmada"},
    {"03", toRetornoRegistroRecusado, "Entrada Rejeitada"},
    {"06", toRetornoLiquidado, "Liquidação normal"},
    {"09", toRetornoBaixado, "Baixado Automaticamente via Arquivo"},
    {"10", toRetornoBaixado, "Baixado conforme instruções da Agência"},
    {"11", toRetornoOutras, "Em Ser - Arquivo de Títulos pendentes"},
    {"12", toRetornoOutras, "Abatimento Concedido"},
    {"13", toRetornoOutras, "Abatimento Cancelado"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Vencimento Alterado"},
    {"15", toRetornoLiquidado, "Liquidação em Cartório"},
    {"16", toRetornoLiquidado, "Título Pago em Cheque - Vinculado"},
    {"17", toRetornoLiquidado, "Liquidação após baixa ou Título não registrado"},
    {"18", toRetornoOutras, "Acerto de Depositária"},
    {"19", toRetornoOutras, "Confirmação Receb. Inst. de Protesto"},
    {"20", toRetornoOutras, "Confirmação Recebimento Instrução Sustação de Protesto"},
    {"21", toRetornoOutras, "Acerto do Controle do Participante"},
    {"22", toRetornoOutras, "Título Com Pagamento Cancelado"},
    {"23", toRetornoOutras, "Entrada do Título em Cartório"},
    {"24", toRetornoRegistroRecusado, "Entrada rejeitada por CEP Irregular"},
    {"27", toRetornoRegistroRecusado, "Baixa Rejeitada"},
    {"28", toRetornoDebitoTarifas, "Débito de tarifas/custas"},
    {"30", toRetornoRegistroRecusado, "Alteração de Outros Dados Rejeitados"},
    {"32", toRetornoRegistroRecusado, "Instrução Rejeitada"},
    {"33", toRetornoOutras, "Confirmação Pedido Alteração Outros Dados"},
    {"34", toRetornoOutras, "Retirado de Cartório e Manutenção Carteira"},
    {"35", toRetornoOutras, "Desagendamento do débito automático"},
};

// "03" is the one row here of the refused kind, and URetornoBancario_Ler400 reads this bank's
// reason at 87 to 88 only for that kind. Giving another row the refused kind would make its
// positions be read as a reason as well.
const URetornoBancario_Cod URetornoBancario_Brasil[] = {
    {"02", toRetornoRegistroConfirmado, "Confirmação de Entrada de Título"},
    {"03", toRetornoRegistroRecusado, "Comando recusado"},
    {"05", toRetornoLiquidado, "Liquidado sem registro"},
    {"06", toRetornoLiquidado, "Liquidação Normal"},
    {"07", toRetornoLiquidado, "Liquidação por Conta"},
    {"08", toRetornoLiquidado, "Liquidação por Saldo"},
    {"09", toRetornoBaixado, "Baixa de Título"},
    {"10", toRetornoBaixado, "Baixa Solicitada"},
    {"11", toRetornoOutras, "Títulos em Ser"},
    {"12", toRetornoOutras, "Abatimento Concedido"},
    {"13", toRetornoOutras, "Abatimento Cancelado"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Alteração de Vencimento do título"},
    {"15", toRetornoLiquidado, "Liquidação em Cartório"},
    {"16", toRetornoOutras, "Confirmação de alteração de juros de mora"},
    {"19", toRetornoOutras, "Confirmação de recebimento de instruções para protesto"},
    {"20", toRetornoOutras, "Débito em Conta"},
    {"21", toRetornoOutras, "Alteração do Nome do Sacado"},
    {"22", toRetornoOutras, "Alteração do Endereço do Sacado"},
    {"23", toRetornoOutras, "Indicação de encaminhamento a cartório"},
    {"24", toRetornoOutras, "Sustar Protesto"},
    {"25", toRetornoOutras, "Dispensar Juros de mora"},
    {"26", toRetornoOutras, "Alteração do número do título dado pelo Cedente"},
    // A tariff: the bank's charge for keeping an overdue title, at 182-188.
    {"28", toRetornoDebitoTarifas, "Manutenção de titulo vencido"},
    {"31", toRetornoOutras, "Conceder desconto"},
    {"32", toRetornoOutras, "Não conceder desconto"},
    {"33", toRetornoOutras, "Retificar desconto"},
    {"34", toRetornoOutras, "Alterar data para desconto"},
    {"35", toRetornoOutras, "Cobrar Multa"},
    {"36", toRetornoOutras, "Dispensar Multa"},
    {"37", toRetornoOutras, "Dispensar Indexador"},
    {"38", toRetornoOutras, "Dispensar prazo limite para recebimento"},
    {"39", toRetornoOutras, "Alterar prazo limite para recebimento"},
    {"41", toRetornoOutras, "Alteração do número do controle do participante"},
    {"42", toRetornoOutras, "Alteração do número do documento do sacado"},
    {"44", toRetornoOutras, "Título pago com cheque devolvido"},
    {"46", toRetornoOutras, "Título pago com cheque, aguardando compensação"},
    {"72", toRetornoOutras, "Alteração de tipo de cobrança"},
    {"96", toRetornoDebitoTarifas, "Despesas de Protesto"},
    {"97", toRetornoDebitoTarifas, "Despesas de Sustação de Protesto"},
    {"98", toRetornoDebitoTarifas, "Débito de Custas Antecipadas"},
};

// Code 15 confirms a protest here and settles nothing, unlike in the tables of Bradesco, Banco do
// Brasil and Sicredi; the settlement at the notary is 17.
const URetornoBancario_Cod URetornoBancario_Santander[] = {
    {"01", toRetornoRegistroRecusado, "Título não existe"},
    {"02", toRetornoRegistroConfirmado, "Entrada de título confirmada"},
    {"03", toRetornoRegistroRecusado, "Entrada de título rejeitada"},
    {"06", toRetornoLiquidado, "Liquidação"},
    {"07", toRetornoLiquidado, "Liquidação por conta"},
    {"08", toRetornoLiquidado, "Liquidação por saldo"},
    {"09", toRetornoBaixado, "Baixa automática"},
    {"10", toRetornoBaixado, "Título baixado conforme instrução"},
    {"11", toRetornoOutras, "Em ser"},
    {"12", toRetornoOutras, "Abatimento concedido"},
    {"13", toRetornoOutras, "Abatimento cancelado"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Prorrogação de vencimento"},
    {"15", toRetornoOutras, "Confirmação de protesto"},
    {"16", toRetornoOutras, "Título já baixado/liquidado"},
    {"17", toRetornoLiquidado, "Liquidado em cartório"},
    {"21", toRetornoOutras, "Título enviado a cartório"},
    {"22", toRetornoOutras, "Título retirado de cartório"},
    {"24", toRetornoDebitoTarifas, "Custas de cartório"},
    {"25", toRetornoOutras, "Protestar título"},
    {"26", toRetornoOutras, "Sustar protesto"},
};

// Codes 15, 16 and 17 are refusals here but settlements in the Bradesco table, so a title read
// with the wrong table would count as paid. Settlement at the notary is 08.
const URetornoBancario_Cod URetornoBancario_Itau[] = {
    {"02", toRetornoRegistroConfirmado, "Entrada confirmada"},
    {"03", toRetornoRegistroRecusado, "Entrada rejeitada"},
    {"04", toRetornoOutras, "Alteração de dados - nova entrada ou alteração/exclusão de dados acatada"},
    {"05", toRetornoOutras, "Alteração de dados - baixa"},
    {"06", toRetornoLiquidado, "Liquidação normal"},
    {"07", toRetornoLiquidado, "Liquidação parcial - cobrança inteligente"},
    {"08", toRetornoLiquidado, "Liquidação em cartório"},
    {"09", toRetornoBaixado, "Baixa simples"},
    {"10", toRetornoBaixado, "Baixa por ter sido liquidado"},
    {"11", toRetornoOutras, "Em ser"},
    {"12", toRetornoOutras, "Abatimento concedido"},
    {"13", toRetornoOutras, "Abatimento cancelado"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Vencimento alterado"},
    {"15", toRetornoRegistroRecusado, "Baixas rejeitadas"},
    {"16", toRetornoRegistroRecusado, "Instruções rejeitadas"},
    {"17", toRetornoRegistroRecusado, "Alteração de dados rejeitados"},
    {"18", toRetornoOutras, "Cobrança contratual"},
    {"19", toRetornoOutras, "Confirma recebimento de instrução de protesto"},
    {"20", toRetornoOutras, "Confirma recebimento de instrução de sustação de protesto"},
    {"21", toRetornoOutras, "Confirma recebimento de instrução de não protestar"},
    {"23", toRetornoOutras, "Título enviado a cartório"},
    {"24", toRetornoRegistroRecusado, "Instrução de protesto rejeitada"},
    {"25", toRetornoOutras, "Alegações do sacado"},
    {"26", toRetornoDebitoTarifas, "Tarifa de aviso de cobrança"},
    {"27", toRetornoDebitoTarifas, "Tarifa de extrato posição"},
    {"28", toRetornoDebitoTarifas, "Tarifa de relação das liquidações"},
    {"29", toRetornoDebitoTarifas, "Tarifa de manutenção de títulos vencidos"},
    {"30", toRetornoDebitoTarifas, "Débito mensal de tarifas (para entradas e baixas)"},
    {"32", toRetornoBaixado, "Baixa por ter sido protestado"},
    {"33", toRetornoDebitoTarifas, "Custas de protesto"},
    {"34", toRetornoDebitoTarifas, "Custas de sustação"},
    {"35", toRetornoDebitoTarifas, "Custas de cartório distribuidor"},
    {"36", toRetornoDebitoTarifas, "Custas de edital"},
    {"37", toRetornoDebitoTarifas, "Tarifa de emissão de boleto/tarifa de envio de duplicata"},
    {"38", toRetornoDebitoTarifas, "Tarifa de instrução"},
    {"39", toRetornoDebitoTarifas, "Tarifa de ocorrências"},
    {"40", toRetornoDebitoTarifas, "Tarifa mensal de emissão de boleto/tarifa mensal de envio de duplicata"},
    {"41", toRetornoDebitoTarifas, "Débito mensal de tarifas - extrato de posição"},
    {"42", toRetornoDebitoTarifas, "Débito mensal de tarifas - outras instruções"},
    {"43", toRetornoDebitoTarifas, "Débito mensal de tarifas - manutenção de títulos vencidos"},
    {"44", toRetornoDebitoTarifas, "Débito mensal de tarifas - outras ocorrências"},
    {"45", toRetornoDebitoTarifas, "Débito mensal de tarifas - protesto"},
    {"46", toRetornoDebitoTarifas, "Débito mensal de tarifas - sustação de protesto"},
    {"47", toRetornoBaixado, "Baixa com transferência para desconto"},
    {"48", toRetornoDebitoTarifas, "Custas de sustação judicial"},
    {"51", toRetornoDebitoTarifas, "Tarifa mensal referente a entradas de bancos correspondentes na carteira"},
    {"52", toRetornoDebitoTarifas, "Tarifa mensal baixas na carteira"},
    {"53", toRetornoDebitoTarifas, "Tarifa mensal baixas em bancos correspondentes na carteira"},
    {"54", toRetornoDebitoTarifas, "Tarifa mensal de liquidações na carteira"},
    {"55", toRetornoDebitoTarifas, "Tarifa mensal de liquidações em bancos correspondentes na carteira"},
    {"56", toRetornoDebitoTarifas, "Custas de irregularidade"},
    {"57", toRetornoOutras, "Instrução cancelada"},
};

// Rows shared with the Bradesco table have the same kind, but the sets differ: 11, 16, 18, 21 and
// 22 have no row here, and 29 has none there. Code 29 is the payer's rejection and not a refused
// command, so it does not have the refused kind.
const URetornoBancario_Cod URetornoBancario_Sicredi[] = {
    {"02", toRetornoRegistroConfirmado, "Entrada confirmada"},
    {"03", toRetornoRegistroRecusado, "Entrada rejeitada"},
    {"06", toRetornoLiquidado, "Liquidação normal"},
    {"09", toRetornoBaixado, "Baixado automaticamente via arquivo"},
    {"10", toRetornoBaixado, "Baixado conforme instruções da cooperativa de crédito"},
    {"12", toRetornoOutras, "Abatimento concedido"},
    {"13", toRetornoOutras, "Abatimento cancelado"},
    {"14", toRetornoRecebimentoInstrucaoAlterarVencimento, "Vencimento alterado"},
    {"15", toRetornoLiquidado, "Liquidação em cartório"},
    {"17", toRetornoLiquidado, "Liquidação após baixa"},
    {"19", toRetornoOutras, "Confirmação de recebimento de instrução de protesto"},
    {"20", toRetornoOutras, "Confirmação de recebimento de instrução de sustação de protesto"},
    {"23", toRetornoOutras, "Entrada de título em cartório"},
    {"24", toRetornoRegistroRecusado, "Entrada rejeitada por CEP irregular"},
    {"27", toRetornoRegistroRecusado, "Baixa rejeitada"},
    {"28", toRetornoDebitoTarifas, "Tarifa"},
    {"29", toRetornoOutras, "Rejeição do pagador"},
    {"30", toRetornoRegistroRecusado, "Alteração rejeitada"},
    {"32", toRetornoRegistroRecusado, "Instrução rejeitada"},
    {"33", toRetornoOutras, "Confirmação de pedido de alteração de outros dados"},
    {"34", toRetornoOutras, "Retirado de cartório e manutenção em carteira"},
    {"35", toRetornoOutras, "Aceite do pagador"},
};

// The array's length is deduced from the table passed in, so a row added to a table is searched
// with no count to update. An unknown code is no error: the title is kept, its kind stays at the
// default of TOcorrenciaRetorno, and the description names the code, as in "Ocorrência 99 (ver o
// manual do banco)".
template <std::size_t N>
TOcorrenciaRetorno URetornoBancario_Ocorrencia(const URetornoBancario_Cod (&tabela)[N], const QString &codigo)
{
    TOcorrenciaRetorno o;
    o.Codigo = codigo;
    for (const URetornoBancario_Cod &c : tabela) {
        // The first match wins, so a second row with the same code would have no effect.
        if (codigo == QLatin1String(c.codigo)) {
            o.Tipo = c.tipo;
            o.Descricao = QString::fromUtf8(c.descricao);
            return o;
        }
    }
    o.Descricao = QStringLiteral("Ocorrência %1 (ver o manual do banco)").arg(codigo);
    return o;
}

// The reasons of a refused command, the codes that FEBRABAN and the banks share.
const struct
{
    // Two characters, because URetornoBancario_DescricaoMotivo shortens a three-position code to
    // two before it compares.
    const char *codigo;
    const char *descricao;
} URetornoBancario_Motivos[] = {
    {"01", "Código do banco inválido"},
    {"02", "Código do registro detalhe inválido"},
    {"03", "Código do segmento ou da ocorrência inválido"},
    {"04", "Código de movimento não permitido para a carteira"},
    {"05", "Código de movimento inválido"},
    {"06", "Tipo/número de inscrição do beneficiário inválidos"},
    {"07", "Agência/conta/dígito inválido"},
    {"08", "Nosso número inválido"},
    {"09", "Nosso número duplicado"},
    {"10", "Carteira inválida"},
    {"13", "Identificação da emissão do boleto inválida"},
    {"16", "Data de vencimento inválida"},
    {"18", "Vencimento fora do prazo de operação"},
    {"20", "Valor do título inválido"},
    {"21", "Espécie do título inválida"},
    {"22", "Espécie não permitida para a carteira"},
    {"24", "Data de emissão inválida"},
    {"38", "Prazo para protesto inválido"},
    {"44", "Agência beneficiária não prevista"},
    {"45", "Nome do pagador não informado"},
    {"46", "Tipo/número de inscrição do pagador inválidos"},
    {"47", "Endereço do pagador não informado"},
    {"48", "CEP inválido"},
    {"50", "CEP irregular - banco correspondente"},
    {"63", "Entrada para título já cadastrado"},
    {"65", "Limite excedido"},
};

// Santander's "008" is shortened to "08" and found as "08 - Nosso número inválido". A three-digit
// code without a leading zero, such as "123", stays whole, matches no row and gets the general
// text, as does a code with a letter.
QString URetornoBancario_DescricaoMotivo(const QString &codigo)
{
    QString c = codigo;
    if (c.size() > 2 && c.startsWith(QLatin1Char('0'))) {
        c = c.right(2);
    }
    for (const auto &m : URetornoBancario_Motivos) {
        if (c == QLatin1String(m.codigo)) {
            return c + QStringLiteral(" - ") + QString::fromUtf8(m.descricao);
        }
    }
    return codigo + QStringLiteral(" - Motivo não descrito (ver o manual do banco)");
}

// `quantos` codes of `tamanho` positions from `ini`; blank and all-zero codes are no reason.
// `letras`: the bank's codes may hold capital letters too (Sicredi's tariff codes of an occurrence
// 28, as "A9" or "B3").
void URetornoBancario_LerMotivos(const URetornoBancario_Linha &l, int ini, int tamanho, int quantos, TTituloRetorno &t,
                                 bool letras = false)
{
    for (int i = 0; i < quantos; ++i) {
        // The codes stand side by side: from 137, with size 3 and count 3, the pieces are 137-139,
        // 140-142 and 143-145.
        const int a = ini + i * tamanho;
        // Most codes are zeros or blanks: told apart on the line, without a text of their own.
        const QStringView v = l.W(a, a + tamanho - 1);
        if (std::all_of(v.begin(), v.end(), [](QChar c) { return c == u'0'; }) ||
            std::all_of(v.begin(), v.end(), [](QChar c) { return c == u' '; })) {
            continue;
        }
        // Blank codes have been skipped above, which matters for Codigo, since it refuses blanks.
        const QString d = letras ? l.Codigo(a, a + tamanho - 1, "Motivo da ocorrência")
                                 : l.Digitos(a, a + tamanho - 1, "Motivo da ocorrência");
        if (URetornoBancario_SemZeros(d).isEmpty()) {
            continue;
        }
        // Code and description are added together, so both lists have the same length and one
        // index serves both.
        t.MotivoRejeicaoComando << d;
        t.DescricaoMotivoRejeicaoComando << URetornoBancario_DescricaoMotivo(d);
    }
}

// ---------------------------------------------------------------- lines of the file

// The records of the file as views into its bytes, without their line ends: the line end after
// the last line, and blank lines closing the file, are no records.
QList<QByteArrayView> URetornoBancario_Registros(const QByteArray &dados)
{
    // The views point into `dados` and copy nothing, so the byte array has to outlive the list
    // returned.
    QList<QByteArrayView> brutas;
    // A guess from the shortest record, 240 positions; it only saves reallocations and does not
    // limit the number of lines.
    brutas.reserve(dados.size() / 240 + 2);
    for (qsizetype de = 0;;) {
        const qsizetype ate = dados.indexOf('\n', de);
        // When the file ends in a line feed, `de` equals the size and this gives an empty last
        // piece, which the loop below removes.
        const QByteArrayView b = ate < 0 ? QByteArrayView(dados).sliced(de) : QByteArrayView(dados).sliced(de, ate - de);
        // Only one carriage return is dropped, so CR LF and LF files give the same records; a
        // further one stays in the record and URetornoBancario_Linhas refuses it.
        brutas << (b.endsWith('\r') ? b.chopped(1) : b);
        if (ate < 0) {
            break;
        }
        de = ate + 1;
    }
    // Works backwards and stops at the first record with content, so a blank line in the middle of
    // the file stays and later fails the length check. A last line holding the single byte 0x1A is
    // dropped like a blank one.
    while (!brutas.isEmpty()) {
        const QByteArrayView u = brutas.last();
        if (!u.trimmed().isEmpty() && !(u.size() == 1 && u.at(0) == '\x1a')) {
            break;
        }
        brutas.removeLast();
    }
    return brutas;
}

QList<URetornoBancario_Linha> URetornoBancario_Linhas(const QByteArray &dados)
{
    // The lines as views into the file's bytes: each is copied once, into its text.
    const QList<QByteArrayView> brutas = URetornoBancario_Registros(dados);
    QList<URetornoBancario_Linha> linhas;
    linhas.reserve(brutas.size());
    int n = 0;
    for (const QByteArrayView b : brutas) {
        ++n;
        // Read as unsigned because char may be signed: an accented letter above 0x7F would turn
        // negative and pass for a control character in the test below.
        const auto *bytes = reinterpret_cast<const unsigned char *>(b.data());
        for (qsizetype i = 0; i < b.size(); ++i) {
            const unsigned char c = bytes[i];
            // Tabs and carriage returns inside a line are refused as well. The position in the
            // message counts from 1, like those of the layouts.
            if (c < 0x20 || c == 0x7f) {
                throw URetornoBancario_Falha{
                    QStringLiteral("Linha %1: caractere de controle (código %2) na posição %3.")
                        .arg(n)
                        .arg(c)
                        .arg(i + 1)};
            }
        }
        linhas << URetornoBancario_Linha(QString::fromLatin1(b), n);
    }
    return linhas;
}

void URetornoBancario_Tamanho(const QList<URetornoBancario_Linha> &linhas, int tamanho)
{
    // Runs before any field is read, so the fixed positions of the layout exist in each line. The
    // length has to match exactly: a longer line is refused just like a shorter one.
    for (const URetornoBancario_Linha &l : linhas) {
        if (l.Tamanho() != tamanho) {
            l.Erro(QStringLiteral("tem %1 caracteres; o leiaute CNAB %2 pede %2.").arg(l.Tamanho()).arg(tamanho));
        }
    }
}

// ---------------------------------------------------------------- CNAB 400

// Where a bank's CNAB 400 detail keeps each field.
struct URetornoBancario_L400
{
    // The one position that has to be given: it is read with Digitos, which does not ask whether
    // the field exists and would raise an error on 0 to 0. The others may be left out, and then
    // give zero, no date or an empty text.
    URetornoBancario_Pos nossoNumero;
    URetornoBancario_Pos inscricao; // the beneficiary's CPF/CNPJ
    URetornoBancario_Pos tarifa;
    URetornoBancario_Pos outrasDespesas;
    URetornoBancario_Pos multa;
    URetornoBancario_Pos outrosCreditos;
    URetornoBancario_Pos credito;
    // Has to be spelled as URetornoBancario_Linha::D compares it, since a format unknown to it is
    // read as year first.
    const char *formatoCredito = "ddMMyy";
    int motivoIni = 0;
    int motivoTamanho = 2;
    // With 0 the detail reader skips the reasons; Banco do Brasil leaves it so and reads its one
    // reason afterwards, once the kind of the occurrence is known.
    int motivoQuantos = 0;
    bool motivoLetras = false;
};

// Reads the fields that the five banks keep in the same place, such as the occurrence at 109 to
// 110 and the amounts from 228 to 279, and takes the rest from `lay`. `vistas` has to belong to
// one file: it is keyed by the code alone, so sharing it between banks would hand out another
// bank's meaning.
template <std::size_t N>
TTituloRetorno URetornoBancario_Detalhe400(const URetornoBancario_Linha &l, const URetornoBancario_L400 &lay,
                                           QHash<QString, TOcorrenciaRetorno> &vistas,
                                           const URetornoBancario_Cod (&ocorrencias)[N])
{
    TTituloRetorno t;
    t.Linha = l.Numero();
    if (lay.inscricao.existe()) {
        // Called for its check alone: the type has to be numeric or blank, and its value is not
        // kept.
        l.Digitos(2, 3, "Tipo de inscrição do beneficiário");
        t.InscricaoCedente = l.Inscricao(lay.inscricao.ini, lay.inscricao.fim);
    }
    t.NossoNumero = l.Digitos(lay.nossoNumero, "Nosso número");
    const QString codigo = l.Digitos(109, 110, "Código de ocorrência");
    // Digitos lets a blank field through as an empty text, so this test is needed; without it the
    // title would go on with an occurrence that has no code.
    if (codigo.isEmpty()) {
        l.Erro(QStringLiteral("o código de ocorrência (posições 109 a 110) está em branco."));
    }
    // A file repeats a few codes: each is looked up once, its texts shared by its titles.
    auto vista = vistas.constFind(codigo);
    if (vista == vistas.cend()) {
        vista = vistas.insert(codigo, URetornoBancario_Ocorrencia(ocorrencias, codigo));
    }
    // Copied before the hash grows again, since a later insert may invalidate the iterator.
    t.OcorrenciaOriginal = *vista;
    t.DataOcorrencia = l.D(111, 116, "ddMMyy", "Data da ocorrência");
    t.SeuNumero = l.T(117, 126);
    t.Vencimento = l.D(147, 152, "ddMMyy", "Vencimento");
    // Thirteen positions in cents: "0000000150000" is 1500.00.
    t.ValorDocumento = l.V(153, 165, "Valor do título");
    t.ValorDespesaCobranca = l.V(lay.tarifa, "Despesas de cobrança");
    t.ValorOutrasDespesas = l.V(lay.outrasDespesas, "Outras despesas");
    t.ValorAbatimento = l.V(228, 240, "Abatimento");
    t.ValorDesconto = l.V(241, 253, "Desconto");
    t.ValorRecebido = l.V(254, 266, "Valor recebido");
    t.ValorMoraJuros = l.V(267, 279, "Juros de mora");
    t.ValorMulta = l.V(lay.multa, "Multa");
    t.ValorOutrosCreditos = l.V(lay.outrosCreditos, "Outros créditos");
    t.DataCredito = l.D(lay.credito, lay.formatoCredito, "Data do crédito");
    if (lay.motivoQuantos > 0) {
        URetornoBancario_LerMotivos(l, lay.motivoIni, lay.motivoTamanho, lay.motivoQuantos, t, lay.motivoLetras);
    }
    return t;
}

// The header comes first because its bank number decides how the rest is read. The trailer is
// checked before the details, so a truncated file is refused before its first title is built.
void URetornoBancario_Ler400(const QList<URetornoBancario_Linha> &linhas, TRetornoBancario &r)
{
    URetornoBancario_Tamanho(linhas, 400);
    const URetornoBancario_Linha &h = linhas.first();
    const QString oQue = QStringLiteral("a primeira linha não é o cabeçalho de um arquivo de retorno.");
    // Together these three checks ask for "02RETORNO" in positions 1 to 9.
    h.Fixo(1, 1, "0", oQue);
    h.Fixo(2, 2, "2", oQue);
    h.Fixo(3, 9, "RETORNO", oQue);
    r.NumeroBanco = h.Digitos(77, 79, "Código do banco");
    // A blank bank number converts to 0 and goes through the same mapping as any other; a bank
    // without a case in the switch below is refused there.
    r.TipoCobranca = TipoCobrancaRetorno(r.NumeroBanco.toInt());
    TCedenteRetorno &c = r.Cedente;
    // The file's number and date in each bank's header: Banco do Brasil CBR643 (date 95-100,
    // "sequencial do retorno" 101-107); Santander (date 95-100, no number); Bradesco 4008.524.0121
    // v08 (date 95-100, "nº do aviso bancário" 109-113); Itaú CNAB 400 of February 2016 (date
    // 95-100, "número sequencial de arquivo retorno" 109-113); Sicredi CNAB 400 (date 95-102 as
    // AAAAMMDD, "número do retorno" 111-117).
    switch (r.TipoCobranca) {
    case cobBancoDoBrasil: {
        c.Agencia = h.Digitos(27, 30, "Agência");
        c.Conta = h.Digitos(32, 39, "Conta");
        // The agreement of 6 digits, or the leading agreement of 7 when that one is zero.
        const QString seis = URetornoBancario_SemZeros(h.Digitos(41, 46, "Convênio"));
        // The second field is read, and so checked, only when the first holds zeros or blanks:
        // "123456" is used as it is, while "000000" sends the reading on to 150 to 156.
        c.Convenio = !seis.isEmpty() ? seis : URetornoBancario_SemZeros(h.Digitos(150, 156, "Convênio líder"));
        r.DataArquivo = h.D(95, 100, "ddMMyy", "Data da gravação");
        r.NumeroArquivo = URetornoBancario_SemZeros(h.Digitos(101, 107, "Sequencial do retorno"));
        break;
    }
    case cobSantander:
        c.Agencia = h.Digitos(27, 30, "Agência");
        c.Conta = h.Digitos(31, 38, "Conta movimento");
        r.DataArquivo = h.D(95, 100, "ddMMyy", "Data da gravação");
        break;
    case cobBradesco:
        // This header gives no agency or account; both are filled in from the first detail further
        // down.
        c.CodigoCedente = h.Digitos(27, 46, "Código da empresa");
        r.DataArquivo = h.D(95, 100, "ddMMyy", "Data da gravação");
        r.NumeroArquivo = URetornoBancario_SemZeros(h.Digitos(109, 113, "Número do aviso bancário"));
        break;
    case cobItau:
        c.Agencia = h.Digitos(27, 30, "Agência");
        c.Conta = h.Digitos(33, 37, "Conta");
        r.DataArquivo = h.D(95, 100, "ddMMyy", "Data de geração");
        r.NumeroArquivo = URetornoBancario_SemZeros(h.Digitos(109, 113, "Número sequencial do arquivo"));
        break;
    case cobSicred:
        c.CodigoCedente = h.Digitos(27, 31, "Código do beneficiário");
        // Kept for the titles too: the Sicredi details are read without a registration of their
        // own and get this one.
        c.CNPJCPF = h.Inscricao(32, 45);
        r.DataArquivo = h.D(95, 102, "yyyyMMdd", "Data de gravação");
        r.NumeroArquivo = URetornoBancario_SemZeros(h.Digitos(111, 117, "Número do retorno"));
        break;
    default:
        // Banks without a CNAB 400 layout end here, so the second switch, over the details, meets
        // only the five cases above.
        throw URetornoBancario_Falha{
            QStringLiteral("O retorno CNAB 400 do banco %1 não pode ser lido: leiaute não disponível.")
                .arg(r.NumeroBanco)};
    }

    const URetornoBancario_Linha &trailer = linhas.last();
    // The last line has to be of type 9, otherwise the end of the file is taken to be missing.
    if (linhas.size() < 2 || trailer.A(1, 1) != QLatin1String("9")) {
        trailer.Erro(QStringLiteral("a última linha não é o registro final (tipo 9) do arquivo; o arquivo está "
                                    "incompleto."));
    }
    bool primeiroDetalhe = true;
    QHash<QString, TOcorrenciaRetorno> vistas;
    r.ListadeBoletos.reserve(linhas.size());
    for (const URetornoBancario_Linha &l : linhas) {
        // Comes before the lines are sorted by type, so header, trailer and skipped records are
        // counted too: the first line has to say 000001. A line lost or repeated puts the numbers
        // after it out of step and is caught at the next record.
        if (l.N(395, 400, "Número sequencial do registro") != l.Numero()) {
            l.Erro(QStringLiteral("o número sequencial do registro (posições 395 a 400) não é %1.").arg(l.Numero()));
        }
        // Recognises the trailer by its address in the list, which works because the loop goes by
        // reference; with a copy for `l` the test would never hold.
        if (l.Numero() == 1 || &l == &trailer) {
            continue;
        }
        const QChar tipo = l.W(1, 1).at(0);
        // A header or trailer between the first and last lines, as in two files joined together,
        // is refused here.
        if (tipo == u'0' || tipo == u'9') {
            l.Erro(QStringLiteral("registro de tipo %1 fora do lugar.").arg(tipo));
        }
        if (tipo < u'1' || tipo > u'8') {
            l.Erro(QStringLiteral("tipo de registro inválido: '%1'.").arg(tipo));
        }
        TTituloRetorno t;
        // A `continue` inside a case goes on with the next line of the file, not with the code
        // after the switch. A record type that the bank's case does not read therefore adds no
        // title and leaves `primeiroDetalhe` as it was.
        switch (r.TipoCobranca) {
        case cobBancoDoBrasil: {
            if (tipo != u'1' && tipo != u'7') {
                continue;
            }
            const bool sete = tipo == u'7';
            URetornoBancario_L400 lay;
            // A type 7 record holds a number of 17 digits and a type 1 record one of 11, in places
            // that overlap, so the record type has to be known first.
            lay.nossoNumero = sete ? URetornoBancario_Pos{64, 80} : URetornoBancario_Pos{63, 73};
            lay.inscricao = {4, 17};
            // CBR643: the tariff at 182-188 (five whole digits), the other expenses (notary
            // costs of the occurrences 96 to 98) at 189-201.
            lay.tarifa = {182, 188};
            lay.outrasDespesas = {189, 201};
            lay.outrosCreditos = {280, 292};
            lay.credito = {176, 181};
            t = URetornoBancario_Detalhe400(l, lay, vistas, URetornoBancario_Brasil);
            // The number carries the agreement in front: the shop's own number follows it.
            const QString convenio = sete ? l.Digitos(32, 38, "Convênio") : l.Digitos(32, 37, "Convênio");
            // In type 7 with agreement "1234567", the number "12345670000000042" becomes
            // "0000000042"; in type 1 with "123456", "12345600042" becomes "00042". A number that
            // does not begin with the agreement is left whole.
            if (!convenio.isEmpty() && t.NossoNumero.startsWith(convenio)) {
                t.NossoNumero = t.NossoNumero.mid(convenio.size());
            }
            // Needs the occurrence just read by URetornoBancario_Detalhe400, so it cannot move
            // above that call.
            if (t.OcorrenciaOriginal.Tipo == toRetornoRegistroRecusado) {
                URetornoBancario_LerMotivos(l, 87, 2, 1, t);
            }
            break;
        }
        case cobSantander: {
            if (tipo != u'1') {
                continue;
            }
            URetornoBancario_L400 lay;
            lay.nossoNumero = {63, 69};
            lay.inscricao = {4, 17};
            // "Valor da tarifa cobrada" 176-188, "valor de outras despesas" 189-201 (the notary
            // costs of an occurrence 24).
            lay.tarifa = {176, 188};
            lay.outrasDespesas = {189, 201};
            lay.outrosCreditos = {280, 292};
            lay.credito = {296, 301};
            // Three codes of three digits, 137 to 145; the default size of two would split them
            // wrongly.
            lay.motivoIni = 137;
            lay.motivoTamanho = 3;
            lay.motivoQuantos = 3;
            t = URetornoBancario_Detalhe400(l, lay, vistas, URetornoBancario_Santander);
            break;
        }
        case cobBradesco: {
            if (tipo != u'1') {
                continue;
            }
            URetornoBancario_L400 lay;
            lay.nossoNumero = {71, 81};
            lay.inscricao = {4, 17};
            // 4008.524.0121 v08, return detail: "despesas de cobrança para os códigos de
            // ocorrência 02 - Entrada Confirmada, 28 - Débito de Tarifas" 176-188, "outras
            // despesas / custas de protesto" 189-201.
            lay.tarifa = {176, 188};
            lay.outrasDespesas = {189, 201};
            lay.outrosCreditos = {280, 292};
            lay.credito = {296, 301};
            // Five codes of the default two positions, 319 to 328.
            lay.motivoIni = 319;
            lay.motivoQuantos = 5;
            t = URetornoBancario_Detalhe400(l, lay, vistas, URetornoBancario_Bradesco);
            // Agency and account come in the company's identification of the first detail.
            if (primeiroDetalhe) {
                // Taken from the first title only; later details are not compared with it.
                c.Agencia = l.Digitos(25, 29, "Agência");
                c.Conta = l.Digitos(30, 36, "Conta");
            }
            break;
        }
        case cobItau: {
            if (tipo != u'1') {
                continue;
            }
            URetornoBancario_L400 lay;
            lay.nossoNumero = {63, 70};
            lay.inscricao = {4, 17};
            // CNAB 400 of February 2016: "tarifa de cobrança" 176-188 holds the charge of every
            // occurrence, the tariff and cost debits (26 to 30, 33 to 46...) included; 189-214
            // are blank.
            lay.tarifa = {176, 188};
            lay.outrosCreditos = {280, 292};
            lay.credito = {296, 301};
            // Four codes of two positions, 378 to 385.
            lay.motivoIni = 378;
            lay.motivoQuantos = 4;
            t = URetornoBancario_Detalhe400(l, lay, vistas, URetornoBancario_Itau);
            break;
        }
        case cobSicred: {
            if (tipo != u'1') {
                continue;
            }
            URetornoBancario_L400 lay;
            // Setting no `inscricao` here makes the detail reader skip positions 2 to 3 as well as
            // the registration.
            lay.nossoNumero = {48, 55};
            // Sicredi CNAB 400: "despesas de cobrança" 176-188, "despesas de custas de
            // protesto" 189-201, the fine a field of its own at 280-292, the reasons of a tariff
            // (occurrence 28) coded in digits and letters.
            lay.tarifa = {176, 188};
            lay.outrasDespesas = {189, 201};
            // The same positions hold other credits in the four layouts above, which is why
            // `outrosCreditos` is left unset here: the amount would otherwise be counted under two
            // names.
            lay.multa = {280, 292};
            // Eight positions, so the format set on the next line has to go with it; the default
            // one reads six.
            lay.credito = {329, 336};
            lay.formatoCredito = "yyyyMMdd";
            lay.motivoIni = 319;
            lay.motivoQuantos = 5;
            lay.motivoLetras = true;
            t = URetornoBancario_Detalhe400(l, lay, vistas, URetornoBancario_Sicredi);
            // Comes after the call, because assigning the result to `t` replaces the whole title.
            t.InscricaoCedente = c.CNPJCPF;
            break;
        }
        default:
            break;
        }
        // Reached only by a line that gave a title, so skipped records before the first detail do
        // not use it up.
        primeiroDetalhe = false;
        r.ListadeBoletos << std::move(t);
    }
}

// ---------------------------------------------------------------- CNAB 240

void URetornoBancario_Ler240(const QList<URetornoBancario_Linha> &linhas, TRetornoBancario &r)
{
    URetornoBancario_Tamanho(linhas, 240);
    const URetornoBancario_Linha &h = linhas.first();
    const QString oQue = QStringLiteral("a primeira linha não é o cabeçalho de um arquivo de retorno CNAB 240.");
    // The header carries zeros as its lot number and record type, and position 143 has to be "2"
    // for the file to pass as a return.
    h.Fixo(4, 7, "0000", oQue);
    h.Fixo(8, 8, "0", oQue);
    h.Fixo(143, 143, "2", oQue);
    r.NumeroBanco = h.Digitos(1, 3, "Código do banco");
    if (r.NumeroBanco != linhas.at(1).A(1, 3)) {
        linhas.at(1).Erro(QStringLiteral("o código do banco não é o do cabeçalho."));
    }
    r.TipoCobranca = TipoCobrancaRetorno(r.NumeroBanco.toInt());
    // Only the Caixa's (SIGCB) 240 return is read: every other bank puts its own nosso número,
    // with or without agreement and check digit, in its own positions.
    if (r.TipoCobranca != cobCaixaEconomica) {
        throw URetornoBancario_Falha{
            QStringLiteral("O retorno CNAB 240 do banco %1 não pode ser lido: leiaute não disponível.")
                .arg(r.NumeroBanco)};
    }
    h.Digitos(18, 18, "Tipo de inscrição do beneficiário");
    // The details have no registration read from them; each title gets this one.
    r.Cedente.CNPJCPF = h.Inscricao(19, 32);
    r.Cedente.Agencia = h.Digitos(53, 57, "Agência");
    r.Cedente.CodigoCedente = h.Digitos(59, 64, "Código do beneficiário");
    // The file's date of generation (144-151) and its sequential number, the NSA (158-163).
    r.DataArquivo = h.D(144, 151, "ddMMyyyy", "Data de geração do arquivo");
    r.NumeroArquivo = URetornoBancario_SemZeros(h.Digitos(158, 163, "Número sequencial do arquivo"));

    const URetornoBancario_Linha &trailer = linhas.last();
    // The smallest file accepted has three lines. The trailer is told by type 9 together with lot
    // 9999, so the trailer of an ordinary lot cannot pass for it.
    if (linhas.size() < 3 || trailer.A(8, 8) != QLatin1String("9") || trailer.A(4, 7) != QLatin1String("9999")) {
        trailer.Erro(QStringLiteral("a última linha não é o registro final (tipo 9) do arquivo; o arquivo está "
                                    "incompleto."));
    }
    // The count includes header and trailer: a file with one lot of one title has 6 records,
    // namely file header, lot header, T, U, lot trailer and file trailer. It can be compared with
    // the list's size because blank closing lines were dropped earlier.
    if (trailer.N(24, 29, "Quantidade de registros do arquivo") != linhas.size()) {
        trailer.Erro(QStringLiteral("o arquivo diz ter %1 registros e tem %2.")
                         .arg(trailer.N(24, 29, "Quantidade de registros do arquivo"))
                         .arg(linhas.size()));
    }
    // A title takes two lines, T and U, so half the number of lines is enough.
    r.ListadeBoletos.reserve(linhas.size() / 2);
    // These four variables carry the state from line to line. `emLote` is true between a lot's
    // header and its trailer, `registrosLote` counts the lot's records so far, and `esperaU` is
    // true while `t` holds a segment T whose U has not come. `esperaU` can be true only inside a
    // lot.
    bool emLote = false;
    int registrosLote = 0;
    bool esperaU = false;
    TTituloRetorno t;
    for (const URetornoBancario_Linha &l : linhas) {
        if (l.Numero() == 1 || &l == &trailer) {
            continue;
        }
        if (l.A(1, 3) != r.NumeroBanco) {
            l.Erro(QStringLiteral("o código do banco (posições 1 a 3) não é o do cabeçalho."));
        }
        const QString tipo = l.A(8, 8);
        if (tipo == QLatin1String("1")) {
            if (emLote) {
                l.Erro(QStringLiteral("cabeçalho de lote dentro de outro lote."));
            }
            emLote = true;
            // The lot's header counts as its first record.
            registrosLote = 1;
            continue;
        }
        if (!emLote) {
            l.Erro(QStringLiteral("registro fora de um lote (tipo '%1').").arg(tipo));
        }
        // Comes before the test for the trailer so that the trailer counts itself: header 1, T 2,
        // U 3, trailer 4, and the trailer has to say 000004.
        ++registrosLote;
        if (tipo == QLatin1String("5")) {
            // A T still waiting at the end of the lot would otherwise be lost without notice. The
            // same question is asked when another T or any other segment comes, so each T is
            // followed directly by its U.
            if (esperaU) {
                l.Erro(QStringLiteral("o segmento T da linha %1 não tem o seu segmento U.").arg(t.Linha));
            }
            if (l.N(18, 23, "Quantidade de registros do lote") != registrosLote) {
                l.Erro(QStringLiteral("o lote diz ter %1 registros e tem %2.")
                           .arg(l.N(18, 23, "Quantidade de registros do lote"))
                           .arg(registrosLote));
            }
            emLote = false;
            continue;
        }
        if (tipo != QLatin1String("3")) {
            l.Erro(QStringLiteral("tipo de registro inválido: '%1'.").arg(tipo));
        }
        // Checked to be numeric or blank; the number is not compared with the count kept here.
        l.Digitos(9, 13, "Número do registro no lote");
        const QString segmento = l.A(14, 14);
        if (segmento == QLatin1String("T")) {
            if (esperaU) {
                l.Erro(QStringLiteral("o segmento T da linha %1 não tem o seu segmento U.").arg(t.Linha));
            }
            // Starts from a fresh title so that no amount of an earlier pair can remain in it.
            t = TTituloRetorno();
            t.Linha = l.Numero();
            const QString codigo = l.Digitos(16, 17, "Código de movimento");
            if (codigo.isEmpty()) {
                l.Erro(QStringLiteral("o código de movimento (posições 16 a 17) está em branco."));
            }
            t.OcorrenciaOriginal = URetornoBancario_Ocorrencia(URetornoBancario_Febraban, codigo);
            // SIGCB: the modality (14, registered and issued by the beneficiary) at 40-41 and the
            // 15-digit number at 42-56; 57 is the bank's and 58 the portfolio.
            l.Digitos(40, 41, "Modalidade do nosso número");
            t.NossoNumero = l.Digitos(42, 56, "Nosso número");
            t.SeuNumero = l.T(59, 69);
            t.Vencimento = l.D(74, 81, "ddMMyyyy", "Vencimento");
            t.ValorDocumento = l.V(82, 96, "Valor do título");
            t.ValorDespesaCobranca = l.V(199, 213, "Tarifa/custas");
            // Five codes of two positions, 214 to 223.
            URetornoBancario_LerMotivos(l, 214, 2, 5, t);
            t.InscricaoCedente = r.Cedente.CNPJCPF;
            esperaU = true;
        } else if (segmento == QLatin1String("U")) {
            if (!esperaU) {
                l.Erro(QStringLiteral("segmento U sem o segmento T antes dele."));
            }
            // The pair is joined by its order in the file, and this comparison confirms it: a U
            // with another movement code would put its amounts on the wrong title.
            if (l.A(16, 17) != t.OcorrenciaOriginal.Codigo) {
                l.Erro(QStringLiteral("o código de movimento do segmento U não é o do segmento T."));
            }
            t.ValorMoraJuros = l.V(18, 32, "Juros/multa/encargos");
            t.ValorDesconto = l.V(33, 47, "Desconto");
            t.ValorAbatimento = l.V(48, 62, "Abatimento");
            // Read only to refuse a field that is not numeric; the amount is dropped. The net
            // value two lines below is treated the same way.
            l.V(63, 77, "IOF");
            t.ValorRecebido = l.V(78, 92, "Valor pago");
            l.V(93, 107, "Valor líquido");
            t.ValorOutrasDespesas = l.V(108, 122, "Outras despesas");
            t.ValorOutrosCreditos = l.V(123, 137, "Outros créditos");
            t.DataOcorrencia = l.D(138, 145, "ddMMyyyy", "Data da ocorrência");
            t.DataCredito = l.D(146, 153, "ddMMyyyy", "Data do crédito");
            // A title enters the list only here, when both halves have been read.
            r.ListadeBoletos << std::move(t);
            // After the move the contents of `t` are unspecified, so it gets a new value before it
            // is used again.
            t = TTituloRetorno();
            esperaU = false;
        } else if (esperaU) {
            // A segment other than T and U is skipped when no T is waiting, but is refused between
            // a T and its U.
            l.Erro(QStringLiteral("o segmento T da linha %1 não tem o seu segmento U.").arg(t.Linha));
        }
    }
    if (emLote) {
        // Also covers a T left waiting at the very end, since its lot is then still open.
        trailer.Erro(QStringLiteral("o último lote não tem o seu registro final (tipo 5)."));
    }
}

} // namespace

// Takes the bank as a number, so the header's "001" reaches the mapping as "1". Both readers go
// through here, and each refuses a bank for which it has no layout.
TTipoCobranca TipoCobrancaRetorno(int numeroBanco)
{
    // The boletos' own mapping, with the Caixa as SIGCB: a return file has no SICOB variant.
    return BankCodeToBoletoBank(QString::number(numeroBanco), 1);
}

// Turns the exception raised anywhere in the reading into a result: the caller gets Ok and Erro
// and has no layout error to catch. The file counts as a whole, so one bad field in one line
// refuses all of its titles.
TRetornoBancario LerRetornoBancario(const QByteArray &dados)
{
    TRetornoBancario r;
    try {
        const QList<URetornoBancario_Linha> linhas = URetornoBancario_Linhas(dados);
        if (linhas.size() < 2) {
            throw URetornoBancario_Falha{
                QStringLiteral("O arquivo não é um retorno bancário: tem menos de duas linhas.")};
        }
        // The second line decides the layout. Any length other than 240 goes to the CNAB 400
        // reader, whose length check then names the first line that does not have 400 characters,
        // so a file of neither kind still gets a clear message.
        if (linhas.at(1).Tamanho() == 240) {
            r.Layout = c240;
            URetornoBancario_Ler240(linhas, r);
        } else {
            r.Layout = c400;
            URetornoBancario_Ler400(linhas, r);
        }
        // Set last, after the whole file has been read without an error.
        r.Ok = true;
    } catch (const URetornoBancario_Falha &f) {
        r.Ok = false;
        r.Erro = f.mensagem;
        // Titles read before the error are dropped, so that half a file cannot be processed.
        // Header data already read, such as the bank and the date, may remain in the result, so Ok
        // has to be asked first.
        r.ListadeBoletos.clear();
    }
    return r;
}

// Identifies a file by its records and not by its raw bytes: the same lines with CR LF or LF, with
// or without blank lines at the end, give the same 64 hexadecimal digits. Nothing is checked here,
// so a file that the reader refuses has a digest too.
QString DigestRetorno(const QByteArray &dados)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArrayView b : URetornoBancario_Registros(dados)) {
        hash.addData(b);
        // Closes each record, so that moving a character from one line to the next changes the
        // digest: "AB" and "C" do not hash like "A" and "BC".
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Failures to open the file and an excessive size come back as a result with a message, in the
// same form as a reading error, so the caller handles them alike.
TRetornoBancario LerArquivoRetorno(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        TRetornoBancario r;
        r.Erro = QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString());
        return r;
    }
    // A return file is a few megabytes at most; more is no return file.
    constexpr qint64 URetornoBancario_Maximo = 64 * 1024 * 1024;
    // Asked before readAll, so that an oversized file is never loaded into memory. A file of
    // exactly 64 MiB, 67108864 bytes, still passes.
    if (f.size() > URetornoBancario_Maximo) {
        TRetornoBancario r;
        r.Erro = QStringLiteral("O arquivo %1 é grande demais para um retorno bancário.").arg(caminho);
        return r;
    }
    return LerRetornoBancario(f.readAll());
}
