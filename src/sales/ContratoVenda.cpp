/*
 * Builds a sale's credit contract as bytes for a matrix printer and sends them to a configured
 * port. LerDadosContrato collects the template, the placeholder values and the instalments;
 * TextoContrato fills the template once and lays it out in 80 columns, two copies to a sheet;
 * EnviarContrato checks the port and hands the bytes over. Text enters the job through Linha,
 * which strips control characters, and printer codes through Codigo, so the two must not be mixed.
 * The layout relies on one character taking one column.
 */
#include "sales/ContratoVenda.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDestinoImpressao.h"
#include "sales/UMalaDireta.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>

#include <array>

namespace {

constexpr int ContratoVenda_Largura = 80;

QString ContratoVenda_Z(qint64 numero, int n)
{
    return PadLeft(QString::number(numero), QStringLiteral("0"), n);
}

QString ContratoVenda_Data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// An invalid date and any date up to 30/12/1899 count as not paid.
bool ContratoVenda_Paga(const QDate &d)
{
    return d.isValid() && d > QDate(1899, 12, 30);
}

// The job's lines: each cleaned of control characters, in Windows-1252, ended by CR LF; the
// printer's codes go in as bytes of their own.
class ContratoVenda_Texto
{
public:
    void Linha(const QString &texto)
    {
        // Cleaning comes first because a line break inside texto would split the line and upset
        // the layout. An empty texto still gives CR LF, a blank line.
        m_bytes.append(CodificarPagina(SemControlesContrato(texto), TPaginaCodigo::pc1252));
        m_bytes.append("\r\n");
    }
    // Appends up to the first zero byte, so a code containing one cannot go through here. In the
    // callers' literals a hex escape swallows any hex digits after it: ESC followed by G, M or P
    // works, a letter from A to F would need a split literal.
    void Codigo(const char *codigo) { m_bytes.append(codigo); }
    QByteArray Resultado() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Centred in n with blanks on both sides (the odd blank after).
QString ContratoVenda_Centro(const QString &texto, int n)
{
    // With n = 24, a name of 3 characters leaves 21 blanks, 10 before and 11 after. A text of n or
    // more comes back uncut, so the caller cuts it first.
    const int falta = n - int(texto.size());
    if (falta <= 0) {
        return texto;
    }
    return QString(falta / 2, QLatin1Char(' ')) + texto + QString(falta - falta / 2, QLatin1Char(' '));
}

// Writes one copy; the separator and the form feed belong to TextoContrato. An empty texto leaves
// out the body but keeps the heading, the table and the signatures.
void ContratoVenda_Copia(ContratoVenda_Texto &t, const TDadosContrato &d, const QString &texto)
{
    t.Codigo("\x1bG");
    t.Linha(QStringLiteral("C O N T R A T O   D E   F I A N C A   E   A B E R T U R A   D E   C R E D I T O"));
    t.Linha(QString());
    t.Linha(PadLeft(QStringLiteral("CONTRATO: ") + ContratoVenda_Z(d.IdVenda, 10), QStringLiteral(" "),
                    ContratoVenda_Largura));
    t.Linha(QString());
    t.Codigo("\x1bM\x12");
    if (!texto.isEmpty()) {
        QString normal = texto;
        // The pair has to go first: replacing single CRs before it would turn each CR LF into two
        // line ends.
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &linha : normal.split(QLatin1Char('\n'))) {
            // The cutting loop below prints nothing for an empty line, so the template's blank
            // lines would vanish without this.
            if (linha.isEmpty()) {
                t.Linha(QString());
                continue;
            }
            // Cuts at a fixed width without regard to words: 200 characters give lines of 80, 80
            // and 40.
            for (qsizetype i = 0; i < linha.size(); i += ContratoVenda_Largura) {
                t.Linha(linha.mid(i, ContratoVenda_Largura));
            }
        }
    }
    t.Codigo("\x1bP\x12");
    t.Linha(QString());
    t.Linha(QStringLiteral("    NUMERO  PARCELAS     EMISSAO  VENCIMENTO   PAGAMENTO    V. BRUTO  V.RECEBIDO"));
    t.Linha(QString(ContratoVenda_Largura, QLatin1Char('=')));
    const QString dois = QStringLiteral("  ");
    for (const TContaContrato &c : d.Contas) {
        // The widths add up to 80: 10 and 5 blanks for the number, 5 for the instalment as in
        // 01/03, then five columns of 10, each after 2 blanks. The heading is aligned to them, so
        // both change together.
        t.Linha(ContratoVenda_Z(c.IdConta, 10) + QStringLiteral("     ") + ContratoVenda_Z(c.Parcela, 2) +
                QStringLiteral("/") + ContratoVenda_Z(c.QtdeParcelas, 2) + dois + ContratoVenda_Data(c.DtLancamento) +
                dois + ContratoVenda_Data(c.DtVencimento) + dois +
                (ContratoVenda_Paga(c.DtBaixa) ? ContratoVenda_Data(c.DtBaixa) : QString(10, QLatin1Char(' '))) + dois +
                PadLeft(CurrencyToTextF(c.Valor, ffFixed, 2), QStringLiteral(" "), 10) + dois +
                PadLeft(CurrencyToTextF(c.ValBaixa, ffFixed, 2), QStringLiteral(" "), 10));
    }
    t.Linha(QString());
    t.Linha(d.CidadeEmpresa + QStringLiteral(" - ") + d.UFEmpresa + QStringLiteral(", ") + ContratoVenda_Data(d.Hoje));
    t.Linha(QString());
    t.Linha(QString());
    t.Linha(QStringLiteral("________________________        ____________________        ____________________"));
    // Cleaned before it is cut, so that removed characters do not count. The first 24 characters
    // stand under the signature line, the next 24 on a line of their own, and the rest is not
    // printed.
    const QString nome = SemControlesContrato(d.RazaoSocial);
    t.Linha(ContratoVenda_Centro(nome.left(24), 24) +
            QStringLiteral("               FIADOR                   TESTEMUNHA 1    "));
    if (nome.size() > 24) {
        t.Linha(nome.mid(24, 24));
    }
    t.Linha(QString());
    t.Linha(QString());
    t.Linha(QStringLiteral("________________________                                    ____________________"));
    t.Linha(QStringLiteral("     REPRESENTANTE                                              TESTEMUNHA 2    "));
}

// The placeholders filled from the sale's query, by their column alias.
struct ContratoVenda_Campo
{
    const char *Nome;
    const char *Coluna;
};
// The position here is also the column's position in the query of LerDadosContrato, which reads
// the total as column 1, so nothing may be inserted before Valor_Venda. Nome must equal an entry
// of CamposContrato() exactly, otherwise its value is never added.
const std::array<ContratoVenda_Campo, 31> ContratoVenda_Campos{{
    {"Id_Venda", "v.idVenda"},
    {"Valor_Venda", "v.vTotal"},
    {"Razao_Social", "p.razaoSocial"},
    {"CPF_CNPJ", "p.cpfCnpj"},
    {"RG_IE", "p.rgIe"},
    {"IM", "p.im"},
    {"UF", "ci.uf"},
    {"Cidade", "ci.cidade"},
    {"Bairro", "p.bairro"},
    {"Logradouro", "p.logradouro"},
    {"Número", "p.numero"},
    {"Complemento", "p.complemento"},
    {"CEP", "p.cep"},
    {"OBS", "p.obs"},
    {"Celular", "p.cel"},
    {"Telefone", "p.tel"},
    {"Data_Atual", "CURDATE()"},
    {"Hora_Atual", "CURTIME()"},
    {"Razao_Social_Emp", "e.razaoSocial"},
    {"CNPJ_Emp", "e.cnpj"},
    {"IE_Emp", "e.ie"},
    {"UF_Emp", "e.uf"},
    {"Cidade_Emp", "e.cidade"},
    {"Bairro_Emp", "e.bairro"},
    {"Logradouro_Emp", "e.logradouro"},
    {"Numero_Emp", "e.numero"},
    {"Complemento_Emp", "e.complemento"},
    {"CEP_Emp", "e.cep"},
    {"Telefone_Emp", "e.tel"},
    {"eMail_Emp", "e.email"},
    {"Site_Emp", "e.homePage"},
}};

void ContratoVenda_Falha(const QSqlQuery &q)
{
    throw Exception(QStringLiteral("Erro ao ler os dados do contrato: ") + q.lastError().text());
}

// Device names a matrix printer is reached through.
bool ContratoVenda_DispositivoPermitido(const QString &caminho)
{
    static const std::array<QLatin1String, 4> prefixos{QLatin1String("/dev/lp"), QLatin1String("/dev/usb/lp"),
                                                       QLatin1String("/dev/tty"), QLatin1String("/dev/pts/")};
    // A path with a parent step could begin with an allowed prefix and still lead elsewhere.
    if (caminho.contains(QLatin1String("/../")) || caminho.endsWith(QLatin1String("/.."))) {
        return false;
    }
    for (const QLatin1String &p : prefixos) {
        // The size test refuses the bare prefix: /dev/lp0 passes, /dev/lp does not.
        if (caminho.startsWith(p) && caminho.size() > p.size()) {
            return true;
        }
    }
    return false;
}

} // namespace

QString SemControlesContrato(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        // Tabs and line breaks fall out too, with no blank in their place, so two lines of a value
        // run together.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            out += c;
        }
    }
    return out;
}

// Only the values are cleaned; the template keeps its line breaks, which ContratoVenda_Copia needs
// to split it.
QString PreencherModeloContrato(const QString &modelo, const QList<QPair<QString, QString>> &valores)
{
    TValoresMalaDireta limpos;
    limpos.reserve(valores.size());
    for (const auto &par : valores) {
        limpos << qMakePair(par.first, SemControlesContrato(par.second));
    }
    return PreencherModeloMalaDireta(modelo, limpos, Qt::CaseSensitive);
}

TDadosContrato LerDadosContrato(TConexao &conexao, qint64 idVenda, const QString &razaoSocial)
{
    TDadosContrato d;
    d.IdVenda = idVenda;
    d.RazaoSocial = razaoSocial;

    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT texto FROM mala_direta WHERE tipo = 1 ORDER BY idMalaDireta LIMIT 1"))) {
        ContratoVenda_Falha(q);
    }
    if (q.next()) {
        d.Modelo = q.value(0).toString();
    }

    QString colunas;
    for (size_t i = 0; i < ContratoVenda_Campos.size(); ++i) {
        // Aliases c0, c1 and so on keep apart columns such as cidade and uf, which come from two
        // tables under one name.
        colunas += (i ? QStringLiteral(", ") : QString()) + QLatin1String(ContratoVenda_Campos[i].Coluna) +
                   QStringLiteral(" AS c%1").arg(i);
    }
    // City and company are outer joins, so the contract is still read without them. The customer
    // is an inner join: a sale without one ends in the not-found message. LIMIT 1 keeps several
    // company rows from multiplying the sale.
    q.prepare(QStringLiteral("SELECT ") + colunas +
              QStringLiteral(" FROM vendas v JOIN pessoas p ON p.idPessoa = v.idCliente "
                             "LEFT JOIN cidades ci ON ci.codCidade = p.codCidade "
                             "LEFT JOIN (SELECT * FROM empresa LIMIT 1) e ON 1 = 1 "
                             "WHERE v.idVenda = :idVenda"));
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        ContratoVenda_Falha(q);
    }
    if (!q.next()) {
        throw Exception(QStringLiteral("Venda %1 não encontrada.").arg(idVenda));
    }
    const Currency total = Currency::fromSql(q.value(1).toString());
    d.Valores << qMakePair(QStringLiteral("Valor_Venda_Ext"), ValueInWords(total, true));
    d.Valores << qMakePair(
        QStringLiteral("Multa"),
        GetConfig(QStringLiteral("contas"), QStringLiteral("multa"), QStringLiteral("0,00"), conexao).toString());
    d.Valores << qMakePair(
        QStringLiteral("Juros"),
        GetConfig(QStringLiteral("contas"), QStringLiteral("juros"), QStringLiteral("0,00"), conexao).toString());
    // In the order the contract editor offers them.
    const QSqlRecord r = q.record();
    for (const QString &nome : CamposContrato()) {
        // These three were added above from other sources, and the column table has no entry for
        // them.
        if (nome == QLatin1String("Valor_Venda_Ext") || nome == QLatin1String("Multa") ||
            nome == QLatin1String("Juros")) {
            continue;
        }
        for (size_t i = 0; i < ContratoVenda_Campos.size(); ++i) {
            if (nome == QString::fromUtf8(ContratoVenda_Campos[i].Nome)) {
                d.Valores << qMakePair(nome, TextoCampoMalaDireta(q.value(int(i)), r.field(int(i)).metaType()));
            }
        }
    }

    // Preparing q again discards the sale's row, so everything taken from that row has to be read
    // before this.
    q.prepare(QStringLiteral("SELECT c.idConta, c.parcela, c.qtdeParcelas, c.dtLancamento, c.dtVencimento, c.dtBaixa, "
                             "c.valor, c.valBaixa FROM contas c "
                             "JOIN movimentacao m ON m.idMovimentacao = c.idOrigem AND c.tpOrigem = 'MOV' "
                             "JOIN vendas v ON v.idVenda = m.idVenda "
                             "WHERE v.idVenda = :idVenda ORDER BY c.idConta"));
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        ContratoVenda_Falha(q);
    }
    while (q.next()) {
        TContaContrato c;
        c.IdConta = q.value(0).toLongLong();
        c.Parcela = q.value(1).toInt();
        c.QtdeParcelas = q.value(2).toInt();
        c.DtLancamento = q.value(3).toDate();
        c.DtVencimento = q.value(4).toDate();
        c.DtBaixa = q.value(5).toDate();
        c.Valor = Currency::fromSql(q.value(6).toString());
        c.ValBaixa = Currency::fromSql(q.value(7).toString());
        d.Contas << c;
    }
    return d;
}

// Three copies come out as copy, separator, copy, form feed, copy, separator, form feed. With
// copias 0 or less the result is empty.
QByteArray TextoContrato(const TDadosContrato &d, int copias)
{
    const QString texto = PreencherModeloContrato(d.Modelo, d.Valores);
    ContratoVenda_Texto t;
    int naFolha = 0;
    for (int i = 0; i < copias; ++i) {
        ContratoVenda_Copia(t, d, texto);
        if (++naFolha == 1) {
            t.Linha(QStringLiteral(" "));
            t.Linha(QStringLiteral("- ").repeated(40));
        } else {
            t.Codigo("\x0c");
            naFolha = 0;
        }
    }
    // An odd number of copies leaves the last sheet half used and not yet ejected.
    if (naFolha == 1) {
        t.Codigo("\x0c");
    }
    return t.Resultado();
}

// A port starting with a slash is taken as a device path, anything else as the name of a print
// queue. erro may be null and is written only on refusal.
bool PortaContratoValida(const QString &portaConfigurada, QString *erro)
{
    const QString porta = portaConfigurada.trimmed();
    const auto recusar = [&](const QString &msg) {
        if (erro) {
            *erro = msg;
        }
        return false;
    };
    if (porta.isEmpty()) {
        return recusar(QStringLiteral("Informa a porta da impressora."));
    }
    const QString ajuda = QStringLiteral(
        "A impressora matricial deve ser um dispositivo (/dev/lp0, /dev/usb/lp0, /dev/ttyS0, /dev/pts/N) ou o nome "
        "de uma fila de impressão.");
    if (porta.startsWith(QLatin1Char('/'))) {
        // The path must pass both as written and with its links resolved, so a link with an
        // allowed name that points elsewhere is refused. canonicalFilePath is empty for a path
        // that does not exist, which is refused as well.
        const QString alvo = QFileInfo(porta).canonicalFilePath();
        if (!ContratoVenda_DispositivoPermitido(porta) || alvo.isEmpty() || !ContratoVenda_DispositivoPermitido(alvo)) {
            return recusar(QStringLiteral("A porta \"%1\" não é permitida. ").arg(porta) + ajuda);
        }
    } else if (!TDestinoImpressao::FilaValida(porta)) {
        return recusar(QStringLiteral("A porta \"%1\" não é válida. ").arg(porta) + ajuda);
    }
    const TDestinoImpressao destino(porta);
    if (!destino.Valido()) {
        return recusar(destino.Erro());
    }
    return true;
}

// Checks the port itself, whatever the caller did before, and raises the refusal's text before any
// byte is sent.
void EnviarContrato(const QString &porta, const QByteArray &bytes)
{
    QString erro;
    if (!PortaContratoValida(porta, &erro)) {
        throw Exception(erro);
    }
    TDestinoImpressao::EnviarPara(porta, bytes);
}
