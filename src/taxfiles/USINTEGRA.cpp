#include "taxfiles/USINTEGRA.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UValidadores.h"
#include "core/ufrmStatus.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/UCreditoICMS.h"
#include "taxfiles/UEFD.h"

#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <exception>
#include <functional>
#include <utility>

namespace USINTEGRA {

namespace {

constexpr int USINTEGRA_Largura = 126;

// The status window closes however the run ends.
class USINTEGRA_FechaStatus
{
public:
    USINTEGRA_FechaStatus() = default;
    ~USINTEGRA_FechaStatus() { HideStatus(); }
    USINTEGRA_FechaStatus(const USINTEGRA_FechaStatus &) = delete;
    USINTEGRA_FechaStatus &operator=(const USINTEGRA_FechaStatus &) = delete;
};

// Runs one step and wraps whatever it raises with the step's name.
void USINTEGRA_Passo(const char *nome, const std::function<void()> &passo)
{
    try {
        passo();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TSINTEGRA.") + QLatin1String(nome) + QLatin1Char('\r') + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TSINTEGRA.") + QLatin1String(nome) + QLatin1Char('\r') +
                        QString::fromUtf8(e.what()));
    }
}

QString USINTEGRA_Data(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The separator-removal of the layout, blanks included (a number has no inner blanks).
QString USINTEGRA_Limpo(const QString &s)
{
    return RemoveSpecialChars(s.trimmed(), true);
}

QString USINTEGRA_Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString USINTEGRA_Texto(const QSqlQuery &q, int c)
{
    return UBaseEFD::TextoCampo(q, c);
}

Currency USINTEGRA_Valor(const QSqlQuery &q, int c)
{
    return UBaseEFD::DecimalCampo(q, c);
}

} // namespace

TSINTEGRA::TSINTEGRA(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw Exception(QStringLiteral("Informe um conector."));
    }
}

QString TSINTEGRA::NomeArquivo(const QDate &inicio, const QDate &fim)
{
    return QStringLiteral("SINTEGRA_") + USINTEGRA_Data(inicio) + QLatin1Char('_') + USINTEGRA_Data(fim) +
           QStringLiteral(".txt");
}

QString TSINTEGRA::CampoN(const QString &valor, int largura, const QString &campo, const QString &onde, bool letras)
{
    const QString v = letras ? USINTEGRA_Limpo(valor).toUpper() : USINTEGRA_Limpo(valor);
    for (const QChar c : v) {
        const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letra = letras && c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!digito && !letra) {
            throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" (") + valor +
                            QStringLiteral(") do ") + onde + QStringLiteral(" não é numérico."));
        }
    }
    if (v.size() > largura) {
        throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" (") + valor + QStringLiteral(") do ") +
                        onde + QStringLiteral(" não cabe em ") + QString::number(largura) +
                        QStringLiteral(" posições."));
    }
    return v.rightJustified(largura, QLatin1Char('0'));
}

QString TSINTEGRA::CampoN(qint64 valor, int largura, const QString &campo, const QString &onde)
{
    if (valor < 0) {
        throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" do ") + onde +
                        QStringLiteral(" não aceita valor negativo (") + QString::number(valor) + QStringLiteral(")."));
    }
    return CampoN(QString::number(valor), largura, campo, onde);
}

QString TSINTEGRA::CampoN(Currency valor, int decimais, int largura, const QString &campo, const QString &onde)
{
    if (valor < Currency()) {
        throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" do ") + onde +
                        QStringLiteral(" não aceita valor negativo (") + valor.toBrazilian(decimais, false) +
                        QStringLiteral(")."));
    }
    QString digitos = valor.toFixed(decimais);
    digitos.remove(QLatin1Char('.'));
    if (digitos.size() > largura) {
        throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" (") + valor.toBrazilian(decimais, false) +
                        QStringLiteral(") do ") + onde + QStringLiteral(" não cabe em ") + QString::number(largura) +
                        QStringLiteral(" posições."));
    }
    return digitos.rightJustified(largura, QLatin1Char('0'));
}

QString TSINTEGRA::CampoX(const QString &valor, int largura)
{
    QString v = valor.left(largura);
    for (QChar &c : v) {
        if (c.unicode() < 0x20) {
            c = QLatin1Char(' ');
        }
    }
    return v.leftJustified(largura, QLatin1Char(' '));
}

QString TSINTEGRA::Onde(const QString &registro, const QString &origem) const
{
    QString s =
        QStringLiteral("registro ") + registro + QStringLiteral(", linha ") + QString::number(fLinhas.size() + 1);
    if (!origem.isEmpty()) {
        s += QStringLiteral(" (") + origem + QLatin1Char(')');
    }
    return s;
}

void TSINTEGRA::Add(const QString &registro, const QString &linha)
{
    if (linha.size() != USINTEGRA_Largura) {
        throw Exception(QStringLiteral("O ") + Onde(registro) + QStringLiteral(" tem ") +
                        QString::number(linha.size()) + QStringLiteral(" posições em vez de 126."));
    }
    fLinhas.append(linha);
}

void TSINTEGRA::Reg10()
{
    const QString onde = Onde(QStringLiteral("10"));
    const QDate inicio(DataInicio.year(), DataInicio.month(), 1);
    const QDate fim(DataFim.year(), DataFim.month(), DataFim.daysInMonth());
    Add(QStringLiteral("10"), QStringLiteral("10") + CampoN(Empresa.CNPJ, 14, QStringLiteral("CNPJ"), onde, true) +
                                  CampoX(USINTEGRA_Limpo(Empresa.IE), 14) + CampoX(Empresa.RazaoSocial, 35) +
                                  CampoX(Empresa.Cidade, 30) + CampoX(Empresa.UF, 2) + QString(10, QLatin1Char('0')) +
                                  USINTEGRA_Data(inicio) + USINTEGRA_Data(fim) + QStringLiteral("331"));
}

void TSINTEGRA::Reg11()
{
    const QString onde = Onde(QStringLiteral("11"));
    bool ok = false;
    const int numero = Empresa.Numero.trimmed().toInt(&ok);
    const bool temNumero = ok && numero > 0;
    QString complemento = Empresa.Complemento;
    if (!temNumero && complemento.trimmed().isEmpty()) {
        complemento = QStringLiteral("Sem Número");
    }
    Add(QStringLiteral("11"),
        QStringLiteral("11") + CampoX(Empresa.Logradouro, 34) +
            (temNumero ? CampoN(qint64(numero), 5, QStringLiteral("número"), onde) : QString(5, QLatin1Char('0'))) +
            CampoX(complemento, 22) + CampoX(Empresa.Bairro, 15) + CampoN(Empresa.CEP, 8, QStringLiteral("CEP"), onde) +
            CampoX(Empresa.RazaoSocial, 28) + CampoN(Empresa.Tel, 12, QStringLiteral("telefone"), onde));
}

void TSINTEGRA::Reg50()
{
    QSqlQuery mov = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT idMovimentacao, cpfCnpj, rgIe, dtMovimentacao, uf, serie, numNF, docProprio, stMov, "
                       "valFrete, valSeguro, valPIS, valCOFINS, valOutrasDespesas, motivoCancelamento "
                       "FROM movimentacao "
                       "WHERE tpNota = 'NFe' AND modoMov IN ('S', 'E') AND stMov IN ('E', 'C', 'R') "
                       "AND DATE(dtMovimentacao) BETWEEN ? AND ? ORDER BY modoMov, dtMovimentacao, idMovimentacao"),
        {DataInicio, DataFim});
    QList<TMovimento> movimentos;
    struct TCabecalho
    {
        TMovimento m;
        QString rgIe, uf, docProprio, stMov, motivo;
        QDate dt;
    };
    QList<TCabecalho> cabecalhos;
    while (mov.next()) {
        TCabecalho c;
        c.m.Id = mov.value(0).toLongLong();
        c.m.CpfCnpj = USINTEGRA_Texto(mov, 1);
        c.rgIe = USINTEGRA_Texto(mov, 2);
        c.dt = mov.value(3).toDate();
        c.uf = USINTEGRA_Texto(mov, 4);
        c.m.Serie = USINTEGRA_Texto(mov, 5);
        c.m.NumNF = USINTEGRA_Texto(mov, 6).trimmed().right(6);
        c.docProprio = USINTEGRA_Texto(mov, 7);
        c.stMov = USINTEGRA_Texto(mov, 8);
        c.m.Frete = USINTEGRA_Valor(mov, 9);
        c.m.Seguro = USINTEGRA_Valor(mov, 10);
        c.m.PisCofins = USINTEGRA_Valor(mov, 11) + USINTEGRA_Valor(mov, 12);
        c.m.Outras = USINTEGRA_Valor(mov, 13);
        c.motivo = USINTEGRA_Texto(mov, 14);
        cabecalhos.append(c);
    }
    QList<T53> st;
    for (TCabecalho &c : cabecalhos) {
        // The charges of the 54 records are those the 50 records sum, the items' own.
        c.m.Frete = Currency();
        c.m.Seguro = Currency();
        c.m.Outras = Currency();
        const QString origem = QStringLiteral("movimentação ") + QString::number(c.m.Id);
        const QString ie = IsValidCNPJ(c.m.CpfCnpj) && !c.rgIe.trimmed().isEmpty() ? USINTEGRA_Limpo(c.rgIe)
                                                                                   : QStringLiteral("ISENTO");
        // Convênio ICMS 57/95, record 50 field 17: "N" normal, "S" cancelled, "2" denied (the same
        // rule as the EFD's COD_SIT 04), "4" voided.
        const QString situacao = c.stMov == QLatin1String("E")           ? QStringLiteral("N")
                                 : UBaseEFD::Denegado(c.stMov, c.motivo) ? QStringLiteral("2")
                                 : c.stMov == QLatin1String("C")         ? QStringLiteral("S")
                                                                         : QStringLiteral("4");
        const QString cst = UBaseEFD::ColunaCst(OrigemCSTs, "cstICMS", Empresa.CRT);
        QSqlQuery g = UBaseEFD::AbrirConsulta(
            fConector,
            QStringLiteral("SELECT i.codCfop, i.pICMS, SUM(i.subTotal), SUM(i.valFrete), SUM(i.valSeguro), "
                           "SUM(i.valOutrasDespesas), SUM(i.bcICMS), SUM(i.vICMS), SUM(i.valDesconto), SUM(i.vIPI), "
                           "SUM(CASE WHEN i.bcICMSST > 0 THEN i.vICMSST END), "
                           "SUM(CASE WHEN i.bcICMSST > 0 THEN i.bcICMSST END), ") +
                cst + QStringLiteral(", SUM(i.vFCPST)") +
                QStringLiteral(" FROM itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                               "WHERE i.idMovimentacao = ? AND i.cancelado = 'N' "
                               "GROUP BY i.codCfop, i.pICMS, ") +
                cst + QStringLiteral(" ORDER BY i.codCfop, i.pICMS"),
            {c.m.Id});
        // One record per CFOP and rate; the CSTs within it decide, entry by entry, what may be
        // credited, as in the EFD's C190 (UCreditoICMS): a return of a sale credits its own ICMS,
        // goods bought under ST none.
        struct TGrupo50
        {
            QString cfop;
            Currency aliquota;
            Currency v[14];
            bool nulo[14] = {true, true, true, true, true, true, true, true, true, true, true, true, true, true};
        };
        QList<TGrupo50> grupos;
        while (g.next()) {
            const QString cfop = USINTEGRA_Texto(g, 0);
            if (grupos.isEmpty() || grupos.back().cfop != cfop || USINTEGRA_Valor(g, 1) != grupos.back().aliquota) {
                grupos.append(TGrupo50{cfop, USINTEGRA_Valor(g, 1), {}});
            }
            TGrupo50 &t = grupos.back();
            const bool semCredito =
                UCreditoICMS::Entrada(cfop) && !UCreditoICMS::CreditaIcms(cfop, USINTEGRA_Texto(g, 12), Empresa.CRT);
            for (int col = 2; col <= 13; ++col) {
                if (col == 12 || g.value(col).isNull()) {
                    continue;
                }
                if (semCredito && (col == 6 || col == 7)) {
                    t.nulo[col] = false;
                    continue;
                }
                t.v[col] += UBaseEFD::DecimalCampo(g, col);
                t.nulo[col] = false;
            }
        }
        for (const TGrupo50 &t : grupos) {
            const QString onde = Onde(QStringLiteral("50"), origem);
            // A sum over nothing but nulls makes its whole expression zero.
            auto soma = [&t](std::initializer_list<int> colunas) {
                Currency r;
                for (int col : colunas) {
                    if (t.nulo[col]) {
                        return Currency();
                    }
                    r += t.v[col];
                }
                return r;
            };
            // Field 12, the note's value of the group (the NF-e's vNF, as the EFD's VL_DOC): goods
            // less discount, plus freight, insurance, other charges, IPI and the ST retained with
            // its FCP-ST (whose base and value also go in record 53).
            const Currency stRetido = soma({10}) + (t.nulo[13] ? Currency() : t.v[13]);
            const Currency total = soma({2}) - soma({8}) + soma({3}) + soma({4}) + soma({5}) + soma({9}) + stRetido;
            const Currency outras = soma({3, 4, 5});
            c.m.Frete += soma({3});
            c.m.Seguro += soma({4});
            c.m.Outras += soma({5});
            if (stRetido > Currency()) {
                st.append(T53{c.m, ie, c.dt, c.uf, t.cfop, c.docProprio, situacao, soma({11}), stRetido});
            }
            Add(QStringLiteral("50"),
                QStringLiteral("50") + CampoN(c.m.CpfCnpj, 14, QStringLiteral("CNPJ/CPF"), onde, true) +
                    CampoX(ie, 14) + USINTEGRA_Data(c.dt) + CampoX(c.uf, 2) + QStringLiteral("55") +
                    CampoX(c.m.Serie, 3) + CampoN(c.m.NumNF, 6, QStringLiteral("número"), onde) +
                    CampoN(t.cfop, 4, QStringLiteral("CFOP"), onde) +
                    (c.docProprio == QLatin1String("S") ? QStringLiteral("P") : QStringLiteral("T")) +
                    CampoN(total, 2, 13, QStringLiteral("valor total"), onde) +
                    CampoN(soma({6}), 2, 13, QStringLiteral("base de cálculo"), onde) +
                    CampoN(soma({7}), 2, 13, QStringLiteral("ICMS"), onde) + QString(13, QLatin1Char('0')) +
                    CampoN(outras, 2, 13, QStringLiteral("outras"), onde) +
                    CampoN(t.aliquota, 2, 4, QStringLiteral("alíquota"), onde) + situacao);
        }
        movimentos.append(c.m);
    }
    USINTEGRA_Passo("Reg53", [&] { Reg53(st); });
    USINTEGRA_Passo("Reg54", [&] { Reg54(movimentos); });
}

void TSINTEGRA::Reg53(const QList<T53> &st)
{
    // Convênio ICMS 57/95, record 53 (ST): one per note and CFOP with ST retained, so that the
    // note's value of record 50 is its 54 records plus the ST.
    for (const T53 &r : st) {
        const QString onde = Onde(QStringLiteral("53"), QStringLiteral("movimentação ") + QString::number(r.m.Id));
        Add(QStringLiteral("53"),
            QStringLiteral("53") + CampoN(r.m.CpfCnpj, 14, QStringLiteral("CNPJ/CPF"), onde, true) + CampoX(r.ie, 14) +
                USINTEGRA_Data(r.dt) + CampoX(r.uf, 2) + QStringLiteral("55") + CampoX(r.m.Serie, 3) +
                CampoN(r.m.NumNF, 6, QStringLiteral("número"), onde) + CampoN(r.cfop, 4, QStringLiteral("CFOP"), onde) +
                (r.docProprio == QLatin1String("S") ? QStringLiteral("P") : QStringLiteral("T")) +
                CampoN(r.base, 2, 13, QStringLiteral("base de cálculo ST"), onde) +
                CampoN(r.icms, 2, 13, QStringLiteral("ICMS retido"), onde) + QString(13, QLatin1Char('0')) +
                r.situacao + QLatin1Char(' ') + USINTEGRA_Blanks(29));
    }
}

void TSINTEGRA::Reg54(const QList<TMovimento> &movimentos)
{
    for (const TMovimento &m : movimentos) {
        const QString origem = QStringLiteral("movimentação ") + QString::number(m.Id);
        QSqlQuery q = UBaseEFD::AbrirConsulta(
            fConector,
            QStringLiteral("SELECT idItem, codCfop, cstICMS, idProduto, qtde, subTotal, valDesconto, bcICMS, "
                           "bcICMSST, pICMS, vIPI FROM itens WHERE idMovimentacao = ? AND cancelado = 'N' "
                           "ORDER BY idItem"),
            {m.Id});
        QString inicio; // positions 1-31 of the last item, for the charge records
        while (q.next()) {
            const QString onde = Onde(QStringLiteral("54"), origem);
            inicio = QStringLiteral("54") + CampoN(m.CpfCnpj, 14, QStringLiteral("CNPJ/CPF"), onde, true) +
                     QStringLiteral("55") + CampoX(m.Serie, 3) + CampoN(m.NumNF, 6, QStringLiteral("número"), onde) +
                     CampoN(USINTEGRA_Texto(q, 1), 4, QStringLiteral("CFOP"), onde);
            Add(QStringLiteral("54"),
                inicio + USINTEGRA_Texto(q, 2).trimmed().left(3).rightJustified(3, QLatin1Char(' ')) +
                    CampoN(q.value(0).toLongLong(), 3, QStringLiteral("número do item"), onde) +
                    CampoX(USINTEGRA_Texto(q, 3), 14) +
                    CampoN(USINTEGRA_Valor(q, 4), 3, 11, QStringLiteral("quantidade"), onde) +
                    CampoN(USINTEGRA_Valor(q, 5), 2, 12, QStringLiteral("valor do produto"), onde) +
                    CampoN(USINTEGRA_Valor(q, 6), 2, 12, QStringLiteral("desconto"), onde) +
                    CampoN(USINTEGRA_Valor(q, 7), 2, 12, QStringLiteral("base de cálculo"), onde) +
                    CampoN(USINTEGRA_Valor(q, 8), 2, 12, QStringLiteral("base de cálculo ST"), onde) +
                    CampoN(USINTEGRA_Valor(q, 10), 2, 12, QStringLiteral("IPI"), onde) +
                    CampoN(USINTEGRA_Valor(q, 9), 2, 4, QStringLiteral("alíquota"), onde));
        }
        if (inicio.isEmpty()) {
            continue;
        }
        // PIS and COFINS are inside the NF-e's value, never added to it: no 993 record.
        const std::pair<const char *, Currency> encargos[] = {{"991", m.Frete}, {"992", m.Seguro}, {"999", m.Outras}};
        for (const auto &[item, valor] : encargos) {
            if (valor > Currency()) {
                const QString onde = Onde(QStringLiteral("54"), origem);
                Add(QStringLiteral("54"), inicio + USINTEGRA_Blanks(3) + QLatin1String(item) + USINTEGRA_Blanks(14) +
                                              QString(11, QLatin1Char('0')) +
                                              CampoN(valor, 2, 12, QStringLiteral("valor"), onde) +
                                              QString(52, QLatin1Char('0')));
            }
        }
    }
}

void TSINTEGRA::Reg60M()
{
    // These tables come from the fiscal-printer software, not from the system's schema.
    UBaseEFD::ExigirTabelas(fConector, {{QStringLiteral("ecf"), QString()},
                                        {QStringLiteral("reducoes"), QString()},
                                        {QStringLiteral("totalizadores"), QString()},
                                        {QStringLiteral("itens"), QStringLiteral("codAliquota")}});
    QSqlQuery r = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT r.idReducao, r.numFabricacao, DATE(r.dtMovimento), r.CRZ, r.CRO, r.gt, r.gtInicial, "
                       "e.numECF FROM reducoes r JOIN ecf e ON e.numFabricacao = r.numFabricacao "
                       "WHERE DATE(r.dtMovimento) BETWEEN ? AND ? ORDER BY r.numFabricacao, r.dtMovimento"),
        {DataInicio, DataFim});
    struct TReducao
    {
        qint64 id;
        QString fabricacao;
        QDate dia;
        QString crz, cro, numEcf;
        Currency gt, gtInicial;
    };
    QList<TReducao> reducoes;
    while (r.next()) {
        reducoes.append(TReducao{r.value(0).toLongLong(), USINTEGRA_Texto(r, 1), r.value(2).toDate(),
                                 USINTEGRA_Texto(r, 3), USINTEGRA_Texto(r, 4), USINTEGRA_Texto(r, 7),
                                 USINTEGRA_Valor(r, 5), USINTEGRA_Valor(r, 6)});
    }
    for (const TReducao &z : reducoes) {
        const QString origem = QStringLiteral("redução ") + QString::number(z.id);
        const QString onde = Onde(QStringLiteral("60M"), origem);
        QSqlQuery c = UBaseEFD::AbrirConsulta(fConector,
                                              QStringLiteral("SELECT MIN(numNF), MAX(numNF) FROM movimentacao "
                                                             "WHERE numFabricacao = ? AND DATE(dtMovimentacao) = ?"),
                                              {z.fabricacao, z.dia});
        QString primeiro, ultimo;
        if (c.next() && !c.value(0).isNull()) {
            primeiro = USINTEGRA_Texto(c, 0);
            ultimo = USINTEGRA_Texto(c, 1);
        } else {
            // A day without coupons: both from the last coupon before it.
            QSqlQuery a = UBaseEFD::AbrirConsulta(
                fConector,
                QStringLiteral(
                    "SELECT MAX(numNF) FROM movimentacao WHERE numFabricacao = ? AND DATE(dtMovimentacao) < ?"),
                {z.fabricacao, z.dia});
            if (a.next()) {
                primeiro = ultimo = USINTEGRA_Texto(a, 0);
            }
        }
        const QString data = USINTEGRA_Data(z.dia);
        Add(QStringLiteral("60"), QStringLiteral("60M") + data + CampoX(z.fabricacao, 20) +
                                      CampoN(z.numEcf, 3, QStringLiteral("número do ECF"), onde) +
                                      QStringLiteral("2D") + CampoN(primeiro, 6, QStringLiteral("COO inicial"), onde) +
                                      CampoN(ultimo, 6, QStringLiteral("COO final"), onde) +
                                      CampoN(z.crz, 6, QStringLiteral("CRZ"), onde) +
                                      CampoN(z.cro, 3, QStringLiteral("CRO"), onde) +
                                      CampoN(z.gt - z.gtInicial, 2, 16, QStringLiteral("venda bruta"), onde) +
                                      CampoN(z.gt, 2, 16, QStringLiteral("grande total"), onde) + USINTEGRA_Blanks(37));
        USINTEGRA_Passo("Reg60A", [&] { Reg60A(z.id, data, z.fabricacao); });
        USINTEGRA_Passo("Reg60D", [&] { Reg60D(z.dia, data, z.fabricacao); });
    }
}

void TSINTEGRA::Reg60A(qint64 idReducao, const QString &data, const QString &fabricacao)
{
    QSqlQuery t = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT SUBSTRING(codTotalizador, 4, 4), valor FROM totalizadores "
                       "WHERE idReducao = ? AND CHAR_LENGTH(codTotalizador) = 7 "
                       "UNION SELECT LEFT(codTotalizador, 1), SUM(valor) FROM totalizadores "
                       "WHERE idReducao = ? AND CHAR_LENGTH(codTotalizador) <> 7 GROUP BY LEFT(codTotalizador, 1)"),
        {idReducao, idReducao});
    const QString origem = QStringLiteral("redução ") + QString::number(idReducao);
    while (t.next()) {
        QString codigo = USINTEGRA_Texto(t, 0);
        if (codigo.startsWith(QLatin1Char('A')) || codigo.startsWith(QLatin1Char('O'))) {
            continue;
        }
        if (codigo.startsWith(QLatin1Char('C'))) {
            codigo = QStringLiteral("CANC");
        } else if (codigo.startsWith(QLatin1Char('D'))) {
            codigo = QStringLiteral("DESC");
        }
        const QString onde = Onde(QStringLiteral("60A"), origem);
        Add(QStringLiteral("60"), QStringLiteral("60A") + data + CampoX(fabricacao, 20) + CampoX(codigo, 4) +
                                      CampoN(USINTEGRA_Valor(t, 1), 2, 12, QStringLiteral("valor"), onde) +
                                      USINTEGRA_Blanks(79));
    }
}

void TSINTEGRA::Reg60D(const QDate &dia, const QString &data, const QString &fabricacao)
{
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idProduto, i.qtde, i.subTotal, i.bcICMS, i.vICMS, i.codAliquota, m.stMov, "
                       "i.cancelado FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                       "WHERE m.tpNota = 'CF' AND m.stMov = 'E' AND i.cancelado = 'N' AND m.numFabricacao = ? "
                       "AND DATE(m.dtMovimentacao) = ? ORDER BY i.idProduto, i.idMovimentacao, i.idItem"),
        {fabricacao, dia});
    struct TGrupo
    {
        QString produto, codigo;
        Currency qtde, valor, base, icms;
    };
    QList<TGrupo> grupos;
    while (q.next()) {
        const QString produto = USINTEGRA_Texto(q, 0);
        if (grupos.isEmpty() || grupos.last().produto != produto) {
            // The code comes from the group's first row.
            const QString aliquota = USINTEGRA_Texto(q, 5).trimmed();
            // Only the sales made: cancelled coupons and items are the 60A's "CANC" totalizer
            // (Convênio ICMS 57/95, record 60D), never items of the day's summary.
            const QString codigo = UBaseEFD::CodigoAliquotaECF(aliquota);
            grupos.append(TGrupo{produto, codigo, {}, {}, {}, {}});
        }
        TGrupo &g = grupos.last();
        g.qtde += USINTEGRA_Valor(q, 1);
        g.valor += USINTEGRA_Valor(q, 2);
        g.base += USINTEGRA_Valor(q, 3);
        g.icms += USINTEGRA_Valor(q, 4);
    }
    for (const TGrupo &g : grupos) {
        const QString onde = Onde(QStringLiteral("60D"), QStringLiteral("produto ") + g.produto);
        Add(QStringLiteral("60"), QStringLiteral("60D") + data + CampoX(fabricacao, 20) + CampoX(g.produto, 14) +
                                      CampoN(g.qtde, 3, 13, QStringLiteral("quantidade"), onde) +
                                      CampoN(g.valor, 2, 16, QStringLiteral("valor"), onde) +
                                      CampoN(g.base, 2, 16, QStringLiteral("base de cálculo"), onde) +
                                      CampoX(g.codigo, 4) + CampoN(g.icms, 2, 13, QStringLiteral("ICMS"), onde) +
                                      USINTEGRA_Blanks(19));
    }
}

void TSINTEGRA::Reg75()
{
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idProduto, p.ncm, p.nome, p.un, i.pICMS, i.pRedICMS, i.bcICMSST, i.qtde "
                       "FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                       "LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                       "WHERE m.modoMov IN ('S', 'E') AND m.stMov IN ('E', 'C', 'R') "
                       "AND DATE(m.dtMovimentacao) BETWEEN ? AND ? AND i.idProduto IS NOT NULL "
                       "ORDER BY i.idProduto, i.idMovimentacao, i.idItem"),
        {DataInicio, DataFim});
    QString anterior;
    bool primeiro = true;
    while (q.next()) {
        const QString produto = USINTEGRA_Texto(q, 0);
        if (!primeiro && produto == anterior) {
            continue;
        }
        primeiro = false;
        anterior = produto;
        const QString onde = Onde(QStringLiteral("75"), QStringLiteral("produto ") + produto);
        const Currency qtde = USINTEGRA_Valor(q, 7);
        const Currency st = qtde.isZero() ? Currency() : (USINTEGRA_Valor(q, 6) / qtde).rounded(2);
        QString nome = USINTEGRA_Texto(q, 2);
        while (!nome.isEmpty() && nome.at(0).isSpace()) {
            nome.remove(0, 1);
        }
        Add(QStringLiteral("75"), QStringLiteral("75") + USINTEGRA_Data(DataInicio) + USINTEGRA_Data(DataFim) +
                                      CampoX(produto, 14) + CampoX(USINTEGRA_Texto(q, 1), 8) + CampoX(nome, 53) +
                                      CampoX(USINTEGRA_Texto(q, 3), 6) + QString(5, QLatin1Char('0')) +
                                      CampoN(USINTEGRA_Valor(q, 4), 2, 4, QStringLiteral("alíquota"), onde) +
                                      CampoN(USINTEGRA_Valor(q, 5), 2, 5, QStringLiteral("redução da base"), onde) +
                                      CampoN(st, 2, 13, QStringLiteral("base de cálculo ST"), onde));
    }
}

void TSINTEGRA::AddReg90(const QString &registro)
{
    for (TReg90 &r : lstReg90) {
        if (r.Registro == registro) {
            ++r.Quantidade;
            return;
        }
    }
    lstReg90.append(TReg90{registro, 1});
}

void TSINTEGRA::CalQuantidade()
{
    lstReg90.clear();
    for (const QString &l : fLinhas) {
        const QString tipo = l.left(2);
        if (tipo != QLatin1String("10") && tipo != QLatin1String("11") && tipo != QLatin1String("90")) {
            USINTEGRA_Passo("AddReg90", [&] { AddReg90(tipo); });
        }
    }
    const qint64 entradas = lstReg90.size() + 1;
    const qint64 registros90 = (entradas + 8) / 9;
    lstReg90.append(TReg90{QStringLiteral("99"), qint64(fLinhas.size()) + registros90});
}

void TSINTEGRA::Reg90()
{
    const qint64 registros90 = (lstReg90.size() + 8) / 9;
    const QString cabeca = QStringLiteral("90") +
                           CampoN(Empresa.CNPJ, 14, QStringLiteral("CNPJ"), Onde(QStringLiteral("90")), true) +
                           CampoX(USINTEGRA_Limpo(Empresa.IE), 14);
    for (qsizetype i = 0; i < lstReg90.size(); i += 9) {
        const QString onde = Onde(QStringLiteral("90"));
        QString pares;
        for (qsizetype j = i; j < qMin(i + 9, lstReg90.size()); ++j) {
            pares +=
                CampoX(lstReg90[j].Registro, 2) +
                CampoN(lstReg90[j].Quantidade, 8, QStringLiteral("total do registro ") + lstReg90[j].Registro, onde);
        }
        Add(QStringLiteral("90"),
            cabeca + CampoX(pares, 95) + CampoN(registros90, 1, QStringLiteral("número de registros 90"), onde));
    }
}

QString TSINTEGRA::Salvar(const QString &arquivo)
{
    try {
        USINTEGRA_FechaStatus fecha;
        ShowStatus(QStringLiteral("SINTEGA"), QStringLiteral("Gerando arquivo SINTEGRA"));
        USINTEGRA_Passo("Reg10", [this] { Reg10(); });
        USINTEGRA_Passo("Reg11", [this] { Reg11(); });
        USINTEGRA_Passo("Reg50", [this] { Reg50(); });
        if (GravarDadosECF) {
            USINTEGRA_Passo("Reg60M", [this] { Reg60M(); });
        }
        USINTEGRA_Passo("Reg75", [this] { Reg75(); });
        USINTEGRA_Passo("CalQuantidade", [this] { CalQuantidade(); });
        USINTEGRA_Passo("Reg90", [this] { Reg90(); });

        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) {
            throw Exception(QStringLiteral("Não foi possível criar o arquivo ") + arquivo + QStringLiteral(": ") +
                            f.errorString());
        }
        const QByteArray b = UEFD::TEFD::Codificar(fLinhas);
        if (f.write(b) != b.size() || !f.commit()) {
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") +
                            f.errorString());
        }
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TSINTEGRA.Salvar\r") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TSINTEGRA.Salvar\r") + QString::fromUtf8(e.what()));
    }
    return arquivo;
}

} // namespace USINTEGRA
