/*
 * Sells prepaid phone top-ups and queries their network by posting form pairs over HTTPS and
 * reading the XML answer. A request object loads the store's credentials and the server address
 * from the settings, and its Corpo builds the pairs. Each TRVRecargaOnline operation hands the
 * request and a reader to URecargaOnline_Executar, which sends it, lets ValidarXML separate error
 * answers, and runs the reader on the root element. The readers throw on missing or malformed
 * elements, and the common course turns that into a message and a null or empty error answer. A
 * sale needs its purchase number from CalcIdCompra before it is sent, and Finalizar later confirms
 * or cancels that same number.
 */
#include "relations/URecargaOnline.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <curl/curl.h>
#include <functional>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <typeinfo>

namespace {

// An answer larger than this is no top-up document.
constexpr qsizetype URecargaOnline_MaxResposta = 4 * 1024 * 1024;

// libxml2 keeps its strings in UTF-8; a null pointer becomes an empty text.
QString URecargaOnline_Texto(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// Copies a libxml2 element into a plain tree that outlives the parsed document. Only child
// elements enter Filhos, so comments and the white space between tags do not shift the positions
// NaPosicao counts. Texto joins the element's own text and CDATA pieces, not the text of its
// children.
TNoRecarga URecargaOnline_No(xmlNodePtr n)
{
    TNoRecarga no;
    no.Nome = URecargaOnline_Texto(n->name);
    for (xmlNodePtr f = n->children; f; f = f->next) {
        if (f->type == XML_ELEMENT_NODE) {
            no.Filhos << URecargaOnline_No(f);
        } else if (f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE) {
            no.Texto += URecargaOnline_Texto(f->content);
        }
    }
    return no;
}

// The write callback of libcurl, called once for each piece of the body that arrives. Returning a
// count other than the one received makes libcurl abort the transfer with an error, which is how
// an oversized answer is stopped before it fills the memory.
size_t URecargaOnline_Acumular(char *dados, size_t tamanho, size_t quantos, void *destino)
{
    auto *corpo = static_cast<QByteArray *>(destino);
    const size_t n = tamanho * quantos;
    if (corpo->size() + qsizetype(n) > URecargaOnline_MaxResposta) {
        return 0;
    }
    corpo->append(dados, qsizetype(n));
    return n;
}

// Owns the curl handle so that every exit of CurlPostAndGetXML, the exceptions included, releases
// it.
struct URecargaOnline_Curl
{
    CURL *h = curl_easy_init();
    ~URecargaOnline_Curl()
    {
        if (h) {
            curl_easy_cleanup(h);
        }
    }
};

// Being noreturn, it can end a function that has to return a value, as StringToTDateTime does. The
// EConvertError type also lets URecargaOnline_Classe name the failure.
[[noreturn]] void URecargaOnline_Conversao(const QString &texto, const char *tipo)
{
    throw EConvertError(QStringLiteral("'%1' não é %2 válido").arg(texto, QLatin1String(tipo)));
}

// A decimal text with "." as the point, rounded half away from zero to four decimals.
Currency URecargaOnline_Decimal(const QString &texto, const QString &original)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = texto.trimmed();
    const QRegularExpressionMatch m = re.match(t);
    // The pattern alone would accept an empty text, a lone sign or a lone point, so at least one
    // digit is required on either side. ".5" passes and becomes 0.5.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        URecargaOnline_Conversao(original, "um valor");
    }
    QString inteiro = m.captured(2);
    // Leading zeros go first so that they do not count toward the size limit below.
    while (inteiro.size() > 1 && inteiro.startsWith(QLatin1Char('0'))) {
        inteiro.remove(0, 1);
    }
    // Fourteen digits times 10000 still fit in a qint64; fifteen nines would pass its maximum of
    // about 9.22e18.
    if (inteiro.size() > 14) {
        URecargaOnline_Conversao(original, "um valor");
    }
    const QString fracao = m.captured(3);
    qint64 raw = inteiro.toLongLong() * Currency::Scale;
    // Padding with zeros aligns the fraction to ten-thousandths: "5" becomes 5000. For "12.34567"
    // raw is 120000 + 3456, and the fifth decimal, 7, lifts it to 123457, that is 12.3457.
    raw += (fracao + QStringLiteral("0000")).left(4).toLongLong();
    if (fracao.size() > 4 && fracao.at(4) >= QLatin1Char('5')) {
        ++raw;
    }
    // The sign is applied after the rounding, which is what makes halves move away from zero:
    // "-0.00005" gives -0.0001.
    return Currency::fromRaw(m.captured(1) == QLatin1String("-") ? -raw : raw);
}

// The whole text must be a number within the range of int; an empty element, a decimal or an
// overflow raises EConvertError rather than becoming 0.
int URecargaOnline_Int(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) {
        URecargaOnline_Conversao(texto, "um número inteiro");
    }
    return v;
}

qint64 URecargaOnline_Int64(const QString &texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok) {
        URecargaOnline_Conversao(texto, "um número inteiro");
    }
    return v;
}

// Compares exactly: "0", an empty text and " 1" with a space are all false, and none of them
// raises an error.
bool URecargaOnline_Flag(const QString &texto)
{
    return texto == QLatin1String("1");
}

// Readers of a child that must be there.
const QString &URecargaOnline_T(const TNoRecarga &pai, const char *nome)
{
    // The reference points into the answer's tree, so it is valid only while the document lives. A
    // missing child raises an Exception naming both it and its parent, which is why the typed
    // readers below need no check of their own.
    return pai.Exigir(QLatin1String(nome)).Texto;
}
int URecargaOnline_I(const TNoRecarga &pai, const char *nome)
{
    return URecargaOnline_Int(URecargaOnline_T(pai, nome));
}
qint64 URecargaOnline_I64(const TNoRecarga &pai, const char *nome)
{
    return URecargaOnline_Int64(URecargaOnline_T(pai, nome));
}
Currency URecargaOnline_C(const TNoRecarga &pai, const char *nome)
{
    return RecargaUtil::StringToCurrency(URecargaOnline_T(pai, nome));
}
QDateTime URecargaOnline_D(const TNoRecarga &pai, const char *nome)
{
    return RecargaUtil::StringToTDateTime(URecargaOnline_T(pai, nome));
}
bool URecargaOnline_F(const TNoRecarga &pai, const char *nome)
{
    return URecargaOnline_Flag(URecargaOnline_T(pai, nome));
}

// A price of the product list: one decimal separator, "." or ",", and nothing else.
Currency URecargaOnline_Preco(const TNoRecarga &pai, const char *nome)
{
    // Counting both separators together refuses "1.234,50", where it would be unclear which one
    // marks the decimals. "12,50" and "12.50" give the same price. RecargaUtil::StringToCurrency
    // differs: it drops commas as thousands separators.
    const QString &t = URecargaOnline_T(pai, nome);
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1) {
        URecargaOnline_Conversao(t, "um valor");
    }
    QString p = t;
    p.replace(QLatin1Char(','), QLatin1Char('.'));
    return URecargaOnline_Decimal(p, t);
}

// Only the value is encoded, so keys must be plain ASCII names. Without the encoding, a "&" inside
// a password would start a new pair: "a b&c" travels as "a%20b%26c".
QByteArray URecargaOnline_Par(const char *chave, const QString &valor)
{
    return QByteArray(chave) + '=' + RecargaUtil::Codificar(valor);
}

QString URecargaOnline_Data(const QDateTime &d)
{
    return RecargaUtil::TDateTimeToString(d);
}

// How an operation ends after a failure while exchanging or reading.
enum class URecargaOnline_Falha {
    Padrao,     // "Erro: " + text; none
    Produtos,   // silent on an authentication error; none
    ComClasse,  // "Erro: " + text + " Exception: " + class; none
    ErroVazio,  // "Erro: " + text; an empty error answer
};

// The more specific type is tested first; in the other order a conversion error that is also an
// Exception would be reported under the general name. Other types give the name the compiler
// assigns them.
QString URecargaOnline_Classe(const std::exception &e)
{
    if (dynamic_cast<const EConvertError *>(&e)) {
        return QStringLiteral("EConvertError");
    }
    if (dynamic_cast<const Exception *>(&e)) {
        return QStringLiteral("Exception");
    }
    return QString::fromLatin1(typeid(e).name());
}

// An Exception carries its text as a QString, so that is taken directly; for other exceptions
// what() is read in the local 8-bit encoding.
QString URecargaOnline_Mensagem(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const Exception *>(&e)) {
        return k->message();
    }
    return QString::fromLocal8Bit(e.what());
}

void URecargaOnline_Mostrar(const QString &texto)
{
    ShowMessageBox(texto, QString(), 0);
}

using URecargaOnline_Leitor = std::function<std::unique_ptr<TRetorno>(const TNoRecarga &)>;

// The common course: body, one exchange, validation, reading; failures as the operation's rule.
std::unique_ptr<TRetorno> URecargaOnline_Executar(Recarga::TTransacao &trans, URecargaOnline_Falha falha,
                                                  const URecargaOnline_Leitor &ler)
{
    try {
        // The cast sits inside the try, so a transaction of another family ends as a reported
        // failure and does not escape to the caller.
        auto &t = dynamic_cast<TRVTransacao &>(trans);
        const TDocumentoXML doc = RecargaUtil::CurlPostAndGetXML(t.Endereco, t.Corpo());
        std::unique_ptr<TRVRetornoErro> erro;
        if (!TRVRecargaOnline::ValidarXML(doc, erro)) {
            // An error reported by the server is a normal result: it goes back as a TRVRetornoErro
            // without a message box. Callers therefore have to check the type of the answer as
            // well as null.
            return erro;
        }
        // The tree belongs to doc and dies on return, so a reader must copy what it keeps into its
        // answer object.
        return ler(*doc.Raiz);
    } catch (const std::exception &e) {
        const QString texto = URecargaOnline_Mensagem(e);
        switch (falha) {
        case URecargaOnline_Falha::Produtos:
            if (!texto.contains(QLatin1String("Erro de autenticacao"))) {
                URecargaOnline_Mostrar(QStringLiteral("Erro: ") + texto);
            }
            return nullptr;
        case URecargaOnline_Falha::ComClasse:
            URecargaOnline_Mostrar(QStringLiteral("Erro: ") + texto + QStringLiteral(" Exception: ") +
                                   URecargaOnline_Classe(e));
            return nullptr;
        case URecargaOnline_Falha::ErroVazio:
            URecargaOnline_Mostrar(QStringLiteral("Erro: ") + texto);
            // Operations under this rule return an error object even when the exchange fails, so
            // their callers get no null here. Its fields keep their defaults, since the text has
            // already been shown.
            return std::make_unique<TRVRetornoErro>();
        case URecargaOnline_Falha::Padrao:
            break;
        }
        URecargaOnline_Mostrar(QStringLiteral("Erro: ") + texto);
        return nullptr;
    }
}

// The texts of the children from position 2 to qtd + 1, where the first child holds qtd.
QStringList URecargaOnline_Lista(const TNoRecarga &lista, const char *nomeQtd, bool saltarVazios)
{
    QStringList r;
    // The count is found by name but the items by position, so the count must be the first child.
    // With a count of 3 the items are children 2, 3 and 4; a missing or zero count gives an empty
    // list.
    const TNoRecarga *q = lista.Filho(QLatin1String(nomeQtd));
    const int n = q ? URecargaOnline_Int(q->Texto) : 0;
    for (int i = 2; i <= n + 1; ++i) {
        const TNoRecarga *f = lista.NaPosicao(i);
        if (!f) {
            // With saltarVazios, absent and blank items are passed over, so the result may hold
            // fewer texts than the count says. Without it an absent item raises an error and a
            // blank one is kept.
            if (saltarVazios) {
                continue;
            }
            throw Exception(QStringLiteral("Elemento %1 de \"%2\" não encontrado.").arg(i).arg(lista.Nome));
        }
        if (saltarVazios && f->Texto.isEmpty()) {
            continue;
        }
        r << f->Texto;
    }
    return r;
}

// Reads the fields shared by both kinds of sale that come before the operation's own;
// URecargaOnline_LerVendaFim reads the rest. All of them are required, so one absent element
// discards the whole answer through the exception.
void URecargaOnline_LerVenda(const TNoRecarga &c, TRVRetornoVenda &r)
{
    r.Reenvio = URecargaOnline_F(c, "reenvio");
    r.Codigo = URecargaOnline_I(c, "codigo");
    r.CodOnline = URecargaOnline_I64(c, "cod_online");
    r.Produto = URecargaOnline_I(c, "produto");
    r.Preco = URecargaOnline_C(c, "preco");
    r.Face = URecargaOnline_C(c, "face");
    r.Vencimento = URecargaOnline_D(c, "vencimento");
    r.Pago = URecargaOnline_F(c, "pago");
}

void URecargaOnline_LerVendaFim(const TNoRecarga &c, TRVRetornoVenda &r)
{
    r.Mensagem = URecargaOnline_T(c, "mensagem");
    r.DataRV = URecargaOnline_D(c, "dataRV");
    r.PossuiBoleto = URecargaOnline_F(c, "possuiBoleto");
}

// Number "-" digit: the text before the first "-" and the one character after it.
void URecargaOnline_NumeroDigito(const QString &t, QString &numero, QString &digito)
{
    // Only the first "-" counts, and only one character after it is taken, so "1234-5/00012-3"
    // gives number "1234" and digit "5" even though the account follows. Without "-" the whole
    // text is the number and the digit is empty.
    const qsizetype i = t.indexOf(QLatin1Char('-'));
    numero = i < 0 ? t : t.left(i);
    digito = i < 0 ? QString() : t.mid(i + 1, 1);
}

// Fills the slip for both ConsultaBoleto and EmisaoBoletoAntecipado. Every element must be
// present; the combined agency and account text and the bank's number are then taken apart by
// position.
void URecargaOnline_LerBoleto(const TNoRecarga &c, TRVBoleto &b)
{
    b.CodigoRV = URecargaOnline_I(c, "boleto");
    b.NomeBanco = URecargaOnline_T(c, "nomeBanco");
    b.CodigoBanco = URecargaOnline_T(c, "codBanco");
    b.Valor = URecargaOnline_C(c, "valor");
    b.Vencimento = URecargaOnline_D(c, "vencimento");
    b.Emissao = URecargaOnline_D(c, "emissao");
    b.Carteira = URecargaOnline_T(c, "carteira");
    b.LinhaDigitavel = URecargaOnline_T(c, "linha_digitavel");
    b.CodigoDeBarras = URecargaOnline_T(c, "codigo_barras");
    b.Instrucoes1 = URecargaOnline_T(c, "instrucoes1");
    b.Instrucoes2 = URecargaOnline_T(c, "instrucoes2");
    QString ag = URecargaOnline_T(c, "agencia_cc");
    URecargaOnline_NumeroDigito(ag, b.Agencia.Numero, b.Agencia.Digito);
    const qsizetype barra = ag.indexOf(QLatin1Char('/'));
    // The agency was read from the full text; now only the part after "/" is kept for the account.
    // For "1234-5/00012-3" that leaves "00012-3", hence "00012" and "3". Without "/" both fields
    // are read from the same text.
    ag = barra < 0 ? ag : ag.mid(barra + 1);
    URecargaOnline_NumeroDigito(ag, b.ContaCorrente.Numero, b.ContaCorrente.Digito);
    QString nn = URecargaOnline_T(c, "nosso_numero");
    const qsizetype b2 = nn.indexOf(QLatin1Char('/'));
    if (b2 >= 0) {
        // Skips the slash and the one character after it, and the cut below drops the character
        // before the hyphen as well. "09/ 12345 - 6" becomes "12345 - 6" and then "12345". qMax
        // keeps the length from going negative when the hyphen comes first.
        nn = nn.mid(b2 + 2);
    }
    const qsizetype hifen = nn.indexOf(QLatin1Char('-'));
    if (hifen >= 0) {
        nn = nn.left(qMax<qsizetype>(0, hifen - 1));
    }
    b.NossoNumero = nn;
}

} // namespace

// ---- XML ----

const TNoRecarga *TNoRecarga::Filho(const QString &nome) const
{
    for (const TNoRecarga &f : Filhos) {
        if (f.Nome == nome) {
            return &f;
        }
    }
    return nullptr;
}

// The strict counterpart of Filho. Its exception ends the reading of the whole answer, so use
// Filho for elements the server may leave out.
const TNoRecarga &TNoRecarga::Exigir(const QString &nome) const
{
    const TNoRecarga *f = Filho(nome);
    if (!f) {
        throw Exception(QStringLiteral("Elemento \"%1\" não encontrado em \"%2\".").arg(nome, Nome));
    }
    return *f;
}

// Positions count from 1, as the server's lists do; one outside the list gives null. The pointer
// is valid only as long as Filhos is not changed.
const TNoRecarga *TNoRecarga::NaPosicao(int posicao) const
{
    return posicao >= 1 && posicao <= Filhos.size() ? &Filhos.at(posicao - 1) : nullptr;
}

TDocumentoXML TDocumentoXML::Ler(const QByteArray &xml)
{
    // A blank answer is an error here, while a document without a root is kept for the case where
    // the server's name could not be resolved.
    if (xml.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("A resposta do servidor de recarga está vazia."));
    }
    // libxml2 remembers its last error, so clearing it keeps an older failure from being quoted as
    // the reason for this one.
    xmlResetLastError();
    // No network, no entity substitution, no DTD loading; messages kept off the terminal.
    xmlDocPtr d = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d) {
        const xmlError *e = xmlGetLastError();
        const QString motivo = e && e->message ? QString::fromUtf8(e->message).trimmed() : QString();
        throw Exception(QStringLiteral("A resposta do servidor de recarga não é um XML válido: ") + motivo);
    }
    // Takes ownership before the DTD check, so the throw below also frees the document.
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> dono(d, xmlFreeDoc);
    // No entity can be declared without a DTD, so refusing one keeps out documents that grow by
    // entity expansion.
    if (d->intSubset || d->extSubset) {
        throw Exception(QStringLiteral("A resposta do servidor de recarga declara uma DTD, que não é aceita."));
    }
    TDocumentoXML doc;
    if (xmlNodePtr raiz = xmlDocGetRootElement(d)) {
        doc.Raiz = URecargaOnline_No(raiz);
    }
    return doc;
}

TEnderecoRecarga TEnderecoRecarga::Ler(TConexao &conexao)
{
    TEnderecoRecarga e;
    const QString host = CfgText(conexao, Cfg::Regarga_Servidor).trimmed();
    // With no host configured, Url stays empty, and CurlPostAndGetXML refuses to send. The default
    // port is added only when the setting has no colon: "srv" gets 4443, while "srv:8443" keeps
    // its own.
    if (!host.isEmpty()) {
        e.Url = QStringLiteral("https://") + host + (host.contains(QLatin1Char(':')) ? QString() : QStringLiteral(":4443")) +
                QStringLiteral("/integracao_xml.php");
    }
    e.ArquivoCA = CfgText(conexao, Cfg::Regarga_ArquivoCA).trimmed();
    // The lower bound matters because libcurl takes a timeout of 0 as no limit of its own; a
    // configured 0 becomes 1 second and 900 becomes 300.
    e.SegundosLimite = qBound(1, CfgInt(conexao, Cfg::Regarga_TempoLimite), 300);
    return e;
}

// ---- requests ----

TRVTransacao::TRVTransacao(TConexao &Conector)
{
    LojaPrimaria = CfgText(Conector, Cfg::Regarga_LoginLoja);
    NomePrimario = CfgText(Conector, Cfg::Regarga_NomePrimario);
    SenhaPrimaria = CfgText(Conector, Cfg::Regarga_SenhaPrimaria);
    Versao = RecargaUtil::StringToCurrency(CfgText(Conector, Cfg::Regarga_VersaoRecarga));
    Endereco = TEnderecoRecarga::Ler(Conector);
}

// The five pairs that identify the operation and the store, and open every body built from it. The
// joint is a parameter because TRVVendaPIN separates its pairs differently.
QByteArray TRVTransacao::ParesComuns(const QByteArray &juncao) const
{
    return QByteArrayList{URecargaOnline_Par("codigo_transacao", QString::number(CodigoTransacao)),
                          URecargaOnline_Par("loja_primaria", LojaPrimaria),
                          URecargaOnline_Par("nome_primario", NomePrimario),
                          URecargaOnline_Par("senha_primaria", SenhaPrimaria),
                          URecargaOnline_Par("versao", RecargaUtil::CurrencyToString(Versao))}
        .join(juncao);
}

// Enough for operations without parameters; those that have some override it and append their
// pairs.
QByteArray TRVTransacao::Corpo() const
{
    return ParesComuns();
}

TRVConsultaProdutos::TRVConsultaProdutos(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 1;
}

TRVConsultaStatus::TRVConsultaStatus(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 6;
}

// Either number may identify the sale, and -1 leaves its pair out. With Compra 7 and CodOnline
// unset the body ends in "compra=7&".
QByteArray TRVConsultaStatus::Corpo() const
{
    QByteArray b = ParesComuns() + '&';
    if (Compra != -1) {
        b += URecargaOnline_Par("compra", QString::number(Compra)) + '&';
    }
    if (CodOnline != -1) {
        b += URecargaOnline_Par("cod_online", QString::number(CodOnline));
    }
    return b;
}

TRVConsultaPendentes::TRVConsultaPendentes(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 8;
}

QByteArray TRVConsultaPendentes::Corpo() const
{
    return ParesComuns() + '&' + URecargaOnline_Par("dataConsulta", URecargaOnline_Data(Data));
}

TRVConsultaLimiteCredito::TRVConsultaLimiteCredito(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 9;
}

TRVVenda::TRVVenda(TConexao &c) : TRVTransacao(c), m_conexao(c) {}

// Must run before the sale is sent, since Corpo and CorpoFinalizar both transmit Compra. The
// counter is a text row in the settings: the first call creates it with "1", and a stored "41"
// becomes "42". This relies on a unique key over group and key, without which MySQL would add a
// row each time.
void TRVVenda::CalcIdCompra()
{
    // One statement reads, adds one and writes, holding the row until the commit, so two
    // cashiers never get the same number.
    const TCfgChave chave(Cfg::Regarga_IdUltimaCompra);
    const QString grupo = chave.grupo.toUpper();
    const QString nome = chave.chave.toUpper();
    TUnidadeTrabalho unidade(m_conexao);
    QSqlQuery q(m_conexao.Db());
    // Prepares anew on each call, so values bound for the first statement do not carry over to the
    // second.
    const auto exec = [&q](const QString &sql, const QVariantList &valores) {
        if (!q.prepare(sql)) {
            throw Exception(QStringLiteral("TRVVenda.CalcIdCompra: ") + q.lastError().text());
        }
        for (const QVariant &v : valores) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            throw Exception(QStringLiteral("TRVVenda.CalcIdCompra: ") + q.lastError().text());
        }
    };
    exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES (?, ?, '1') "
                        "ON DUPLICATE KEY UPDATE valor = CAST(CAST(valor AS SIGNED) + 1 AS CHAR)"),
         {grupo, nome});
    // Read within the same unit of work, so it sees the value just written while other cashiers
    // still wait for the row.
    exec(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = ? AND chave = ?"), {grupo, nome});
    if (!q.next()) {
        throw Exception(QStringLiteral("TRVVenda.CalcIdCompra: número da compra não encontrado."));
    }
    const int numero = q.value(0).toString().toInt();
    // Releases the result set before the commit.
    q.finish();
    unidade.Confirmar();
    // Assigned only after the commit; if a step fails, the object keeps its former number.
    Compra = numero;
}

// The code 7 is written out because CodigoTransacao still holds the code of the sale, and
// ParesComuns would send the sale's operation again. The sale is identified by Compra alone, so it
// must be unchanged since the sale was sent.
QByteArray TRVVenda::CorpoFinalizar(TRVAcaoFinalizar acao) const
{
    QByteArray b = QByteArrayLiteral("codigo_transacao=7&") + URecargaOnline_Par("loja_primaria", LojaPrimaria) + '&' +
                   URecargaOnline_Par("nome_primario", NomePrimario) + '&' +
                   URecargaOnline_Par("senha_primaria", SenhaPrimaria) + '&' +
                   URecargaOnline_Par("versao", RecargaUtil::CurrencyToString(Versao));
    b += '&' + URecargaOnline_Par("compra", QString::number(Compra));
    b += '&' + URecargaOnline_Par("cod_retorno", acao == TRVAcaoFinalizar::CancelarVenda ? QStringLiteral("1")
                                                                                        : QStringLiteral("0"));
    return b;
}

// Works outside URecargaOnline_Executar because it sends CorpoFinalizar instead of Corpo. There
// are three outcomes: a result, the server's error object, or null after a message. Null says
// nothing about the state of the sale, since the request may have reached the server before the
// failure.
std::unique_ptr<TRVRetorno> TRVVenda::Finalizar(TRVAcaoFinalizar acao)
{
    try {
        const TDocumentoXML doc = RecargaUtil::CurlPostAndGetXML(Endereco, CorpoFinalizar(acao));
        if (doc.Vazio() || doc.Raiz->Nome != QLatin1String("cellcard")) {
            throw Exception(QStringLiteral("Elemento \"cellcard\" não encontrado na resposta."));
        }
        const TNoRecarga &c = *doc.Raiz;
        if (URecargaOnline_T(c, "codigoTransacao") == QLatin1String("0")) {
            return TRVRecargaOnline::CreateErrorObjectFromXML(c);
        }
        auto r = std::make_unique<TRVResultadoTransacao>();
        r->CodigoCliente = URecargaOnline_I(c, "codigo");
        r->CodigoRV = URecargaOnline_I64(c, "cod_online");
        // Mirrors the request: 0 was sent to confirm and 1 to cancel, and the answer's code is
        // read the same way.
        r->Resultado = URecargaOnline_I(c, "cod_retorno") != 0 ? TRVStatusTransacao::Desfeita
                                                               : TRVStatusTransacao::Confirmada;
        return r;
    } catch (const std::exception &e) {
        URecargaOnline_Mostrar(QStringLiteral("Erro: ") + URecargaOnline_Mensagem(e));
        return nullptr;
    }
}

TRVVendaPIN::TRVVendaPIN(TConexao &c) : TRVVenda(c)
{
    CodigoTransacao = 3;
}

QByteArray TRVVendaPIN::Corpo() const
{
    // This operation's pairs are joined by two ampersands, the flag by one.
    const QByteArray jj = QByteArrayLiteral("&&");
    QByteArray b = ParesComuns(jj);
    b += jj + URecargaOnline_Par("compra", QString::number(Compra));
    b += jj + URecargaOnline_Par("produto", Produto);
    b += jj + URecargaOnline_Par("uf_terminal", UFTerminal);
    b += jj + URecargaOnline_Par("id_terminal", IdTerminal);
    b += jj + URecargaOnline_Par("usuario_local", UsuarioLocal);
    b += BitBoleto ? QByteArrayLiteral("&bitBoleto=1") : QByteArrayLiteral("&bitBoleto=0");
    return b;
}

TRVVendaOnline::TRVVendaOnline(TConexao &c) : TRVVenda(c)
{
    CodigoTransacao = 5;
}

QByteArray TRVVendaOnline::Corpo() const
{
    QByteArray b = ParesComuns();
    b += '&' + URecargaOnline_Par("compra", QString::number(Compra));
    b += '&' + URecargaOnline_Par("produto", Produto);
    // The amount goes out with a point and no trailing zeros, so 20.00 is sent as "20" and 12.50
    // as "12.5".
    b += '&' + URecargaOnline_Par("valor", RecargaUtil::CurrencyToString(Valor));
    b += '&' + URecargaOnline_Par("ddd", DDD);
    b += '&' + URecargaOnline_Par("fone", Fone);
    b += '&' + URecargaOnline_Par("id_terminal", IdTerminal);
    b += '&' + URecargaOnline_Par("usuario_local", UsuarioLocal);
    b += BitBoleto ? QByteArrayLiteral("&bitBoleto=1") : QByteArrayLiteral("&bitBoleto=0");
    return b;
}

TRVConsultaBoleto::TRVConsultaBoleto(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 11;
}

QByteArray TRVConsultaBoleto::Corpo() const
{
    return ParesComuns() + '&' + URecargaOnline_Par("boleto", QString::number(Boleto));
}

TRVEmissaoBoletoAntecipado::TRVEmissaoBoletoAntecipado(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 12;
}

QByteArray TRVEmissaoBoletoAntecipado::Corpo() const
{
    return ParesComuns() + '&' + URecargaOnline_Par("valor", RecargaUtil::CurrencyToString(Valor));
}

TRVConsultaTotaisPorDia::TRVConsultaTotaisPorDia(TConexao &c) : TRVTransacao(c)
{
    CodigoTransacao = 13;
}

QByteArray TRVConsultaTotaisPorDia::Corpo() const
{
    return ParesComuns() + '&' + URecargaOnline_Par("dataConsulta", URecargaOnline_Data(Data)) + '&' +
           URecargaOnline_Par("id_terminal", IdTerminal);
}

// The caller supplies the transaction code because these sales queries share one body and differ
// only in that number. The code must match the TRVRecargaOnline method called, whose reader
// expects one particular layout.
TRVConsultaVendas::TRVConsultaVendas(TConexao &c, int codigo) : TRVTransacao(c)
{
    CodigoTransacao = codigo;
}

QByteArray TRVConsultaVendas::Corpo() const
{
    return ParesComuns() + '&' + URecargaOnline_Par("dataConsulta", URecargaOnline_Data(Data));
}

// ---- the client ----

bool TRVRecargaOnline::ValidarXML(const TDocumentoXML &doc, std::unique_ptr<TRVRetornoErro> &erro)
{
    // Fills erro whenever it returns false. An empty document means the server's name was not
    // resolved, and becomes an error answer made here rather than sent by the server. A root other
    // than "cellcard" throws instead, so it follows the operation's failure rule.
    if (doc.Vazio()) {
        erro = std::make_unique<TRVRetornoErro>();
        erro->Codigo = 23;
        erro->Mensagem = QStringLiteral(
            "Erro ao comunicar com servidor:\r\nResposta inválida!\r\nVerifique sua conexão com a internet!");
        return false;
    }
    if (doc.Raiz->Nome != QLatin1String("cellcard")) {
        throw Exception(QStringLiteral("Elemento \"cellcard\" não encontrado na resposta."));
    }
    // Transaction code "0" in an answer marks an error; other values go on to the reader.
    if (URecargaOnline_T(*doc.Raiz, "codigoTransacao") != QLatin1String("0")) {
        return true;
    }
    erro = CreateErrorObjectFromXML(*doc.Raiz);
    return false;
}

// Shared by ValidarXML and TRVVenda::Finalizar. The "erro" element with its code and text is
// required, while the operator's own message is optional and stays at its default when absent.
std::unique_ptr<TRVRetornoErro> TRVRecargaOnline::CreateErrorObjectFromXML(const TNoRecarga &cellcard)
{
    auto e = std::make_unique<TRVRetornoErro>();
    const TNoRecarga &erro = cellcard.Exigir(QStringLiteral("erro"));
    e->Codigo = URecargaOnline_I(erro, "codigo");
    e->Mensagem = URecargaOnline_T(erro, "mensagem");
    if (const TNoRecarga *op = cellcard.Filho(QStringLiteral("erroOperadora"))) {
        e->ErroOperadora = op->Texto;
    }
    return e;
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ObterProdutos(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Produtos, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoProdutos>();
        const TNoRecarga &ops = c.Exigir(QStringLiteral("operadoras"));
        // The first child holds the count and the operators follow it: for 2 operators, positions
        // 2 and 3 are read. The messages subtract 1 to give the operator's own number. Product
        // lists have the same layout one level down.
        const TNoRecarga *qtd = ops.NaPosicao(1);
        const int n = qtd ? URecargaOnline_Int(qtd->Texto) : 0;
        for (int i = 2; i <= n + 1; ++i) {
            const TNoRecarga *o = ops.NaPosicao(i);
            if (!o) {
                throw Exception(QStringLiteral("Operadora %1 não encontrada na resposta.").arg(i - 1));
            }
            auto op = std::make_unique<TRVOperadora>();
            op->Codigo = URecargaOnline_T(*o, "codigoOperadora");
            op->Nome = URecargaOnline_T(*o, "nomeOperadora");
            op->UltimaAtualizacao = URecargaOnline_D(*o, "ultimaAtualizacaoOperadora");
            // The operator's states may be missing, but its product list may not.
            if (const TNoRecarga *est = o->Filho(QStringLiteral("estadosAtuantes"))) {
                op->Estados = URecargaOnline_Lista(*est, "qtdEstadosOperadora", false);
            }
            const TNoRecarga &prods = o->Exigir(QStringLiteral("produtos"));
            const TNoRecarga *qp = prods.NaPosicao(1);
            const int np = qp ? URecargaOnline_Int(qp->Texto) : 0;
            for (int k = 2; k <= np + 1; ++k) {
                const TNoRecarga *p = prods.NaPosicao(k);
                if (!p) {
                    throw Exception(QStringLiteral("Plano %1 não encontrado na resposta.").arg(k - 1));
                }
                auto pr = std::make_unique<TRVProduto>();
                pr->Codigo = URecargaOnline_T(*p, "codigoProduto");
                pr->Nome = URecargaOnline_T(*p, "nomeProduto");
                pr->PrecoCompra = URecargaOnline_Preco(*p, "precocompraProduto");
                pr->PrecoVenda = URecargaOnline_Preco(*p, "precovendaProduto");
                pr->ValorMinimo = URecargaOnline_Preco(*p, "valorMinimoProduto");
                pr->ValorMaximo = URecargaOnline_Preco(*p, "valorMaximoProduto");
                pr->ValorIncremento = URecargaOnline_Preco(*p, "valorIncrementoProduto");
                pr->Validade = URecargaOnline_I(*p, "validadeProduto");
                pr->ModeloRecarga = RecargaUtil::StringToTModeloRecarga(URecargaOnline_T(*p, "modeloRecarga"));
                pr->UltimaAtualizacao = URecargaOnline_D(*p, "ultima_atualizacaoProduto");
                pr->PrecoVariavel = URecargaOnline_F(*p, "precoVariavelProduto");
                const TModeloRecarga m = pr->ModeloRecarga;
                // The area lists are demanded only where the model uses them: states for PIN, area
                // codes for online, both for "AMBOS". An unknown model text gives mrNenhum and
                // reads neither, so such a product is still listed.
                if (m == TModeloRecarga::mrPIN || m == TModeloRecarga::mrAmbos) {
                    pr->EstadosProdutoPIN =
                        URecargaOnline_Lista(p->Exigir(QStringLiteral("estadosProdutoPin")), "qtdEstadosProduto", true);
                }
                if (m == TModeloRecarga::mrOnline || m == TModeloRecarga::mrAmbos) {
                    pr->DDDsProdutoOnline =
                        URecargaOnline_Lista(p->Exigir(QStringLiteral("dddsProdutoOnline")), "qtdDddsProduto", true);
                }
                op->Produtos.push_back(std::move(pr));
            }
            r->Operadoras.push_back(std::move(op));
        }
        return r;
    });
}

// The PIN fields are read between the two shared halves of a sale, so when several elements are
// missing, the message names the first in that order.
std::unique_ptr<TRetorno> TRVRecargaOnline::VendaRecargaPIN(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoVendaPIN>();
        URecargaOnline_LerVenda(c, *r);
        r->PIN = URecargaOnline_T(c, "pin");
        r->Lote = URecargaOnline_T(c, "lote");
        r->Serie = URecargaOnline_T(c, "serie");
        URecargaOnline_LerVendaFim(c, *r);
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::VendaRecargaOnline(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::ComClasse, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoVendaOnline>();
        URecargaOnline_LerVenda(c, *r);
        r->DDD = URecargaOnline_T(c, "ddd");
        r->Fone = URecargaOnline_T(c, "fone");
        r->NSU = URecargaOnline_I(c, "nsu");
        URecargaOnline_LerVendaFim(c, *r);
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaStatus(Recarga::TTransacao &trans)
{
    // The reader receives only the XML, so the number asked for is taken from the request
    // beforehand for the message. It stays -1 when the request is of another type.
    const auto *status = dynamic_cast<const TRVConsultaStatus *>(&trans);
    const qint64 pedido = status ? status->CodOnline : -1;
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [pedido](const TNoRecarga &c) {
        // An empty cod_online is how an unknown sale shows up, so it is checked before the
        // conversion, which would otherwise complain about an invalid integer.
        const QString &cod = URecargaOnline_T(c, "cod_online");
        if (cod.isEmpty()) {
            throw Exception(QStringLiteral("Produto de código %1 não existe na RV!").arg(pedido));
        }
        auto r = std::make_unique<TRVRetornoStatus>();
        r->CodOnline = URecargaOnline_Int64(cod);
        r->Codigo = URecargaOnline_I(c, "codigo");
        switch (URecargaOnline_I(c, "status")) {
        case 1:
            r->Status = TRVStatusTransacao::Inexistente;
            break;
        case 2:
            r->Status = TRVStatusTransacao::Pendente;
            break;
        case 3:
            r->Status = TRVStatusTransacao::Estornada;
            break;
        // Only 1, 2 and 3 have a state of their own; other numbers count as confirmed, while a
        // text that is not a number fails in the reading.
        default:
            r->Status = TRVStatusTransacao::Confirmada;
            break;
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaPendentes(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoPendentes>();
        // This list has no count: each child element is taken as one pending sale. An empty
        // "pendentes" gives an answer with no entries, but a missing one is an error.
        for (const TNoRecarga &p : c.Exigir(QStringLiteral("pendentes")).Filhos) {
            auto t = std::make_unique<TRVTransacaoPendente>();
            t->CodOnline = URecargaOnline_I64(p, "cod_online");
            t->Compra = URecargaOnline_I(p, "compra");
            t->Data = URecargaOnline_D(p, "data");
            t->Face = URecargaOnline_C(p, "face");
            t->Valor = URecargaOnline_C(p, "valor");
            t->NSU = URecargaOnline_I(p, "nsu");
            t->DDD = URecargaOnline_T(p, "ddd");
            t->Fone = URecargaOnline_T(p, "fone");
            t->Loja = URecargaOnline_T(p, "loja");
            t->Operadora = URecargaOnline_I(p, "operadora");
            r->Pendentes.push_back(std::move(t));
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaLimiteCredito(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::ErroVazio, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoLimiteCredito>();
        r->LimiteCredito = URecargaOnline_C(c, "limite_credito");
        r->LimiteDisponivel = URecargaOnline_C(c, "limite_disponivel");
        r->Antecipado = URecargaOnline_C(c, "antecipado");
        r->ValorAberto = URecargaOnline_C(c, "valor_aberto");
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaListaBoletos(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoListaBoletos>();
        // The count stands beside the list and not inside it, so the slips start at position 1,
        // unlike the lists of ObterProdutos.
        const int n = URecargaOnline_I(c, "qtdBoletos");
        const TNoRecarga &lista = c.Exigir(QStringLiteral("boletos"));
        for (int i = 1; i <= n; ++i) {
            const TNoRecarga *b = lista.NaPosicao(i);
            if (!b) {
                throw Exception(QStringLiteral("Boleto %1 não encontrado na resposta.").arg(i));
            }
            auto bol = std::make_unique<TRVBoleto>();
            bol->CodigoRV = URecargaOnline_I(*b, "codigo");
            bol->Valor = URecargaOnline_C(*b, "valor");
            bol->Vencimento = URecargaOnline_D(*b, "vencimento");
            bol->Emissao = URecargaOnline_D(*b, "emissao");
            bol->StatusImpressao = URecargaOnline_F(*b, "status_impressao");
            r->Boletos.push_back(std::move(bol));
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaBoleto(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::ErroVazio, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoConsultaBoleto>();
        // The slip is dereferenced at once, so the answer type must already have created its
        // Boleto.
        URecargaOnline_LerBoleto(c, *r->Boleto);
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::EmisaoBoletoAntecipado(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::ErroVazio, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoBoletoAntecipado>();
        URecargaOnline_LerBoleto(c, *r->Boleto);
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaTotaisPorDia(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoTotaisPorDia>();
        r->QtdeVendas = URecargaOnline_I(c, "qtd_vendas");
        r->ValorVendas = URecargaOnline_C(c, "valor_vendas");
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaDetalheDeVendas(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoDetalheDeVendas>();
        const TNoRecarga &v = c.Exigir(QStringLiteral("vendas"));
        r->Data = URecargaOnline_D(v, "dataConsulta");
        const int n = URecargaOnline_I(v, "qtd_vendas");
        // The date and the count occupy the first two children, so the sales start at 3: with a
        // count of 2, positions 3 and 4 are read. The message subtracts 2 to number the sale.
        for (int i = 3; i <= n + 2; ++i) {
            const TNoRecarga *s = v.NaPosicao(i);
            if (!s) {
                throw Exception(QStringLiteral("Venda %1 não encontrada na resposta.").arg(i - 2));
            }
            auto d = std::make_unique<TRVDetalheVenda>();
            const auto texto = [s](const char *nome) { return URecargaOnline_T(*s, nome); };
            // An empty number leaves the field at its default, where a conversion would fail and
            // discard every sale of the day. The element itself must still be there.
            if (!texto("codigo").isEmpty()) {
                d->Codigo = URecargaOnline_Int(texto("codigo"));
            }
            d->Operadora = texto("operadora");
            if (!texto("nsu").isEmpty()) {
                d->NSU = URecargaOnline_Int(texto("nsu"));
            }
            if (!texto("valor").isEmpty()) {
                d->Valor = RecargaUtil::StringToCurrency(texto("valor"));
            }
            if (!texto("custo").isEmpty()) {
                d->Custo = RecargaUtil::StringToCurrency(texto("custo"));
            }
            d->DDD = texto("ddd");
            d->Fone = texto("fone");
            r->DetalhesVendas.push_back(std::move(d));
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaResumoDeVendas(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoResumoVendas>();
        const TNoRecarga &v = c.Exigir(QStringLiteral("vendas"));
        r->Data = URecargaOnline_D(v, "dataConsulta");
        // Without a count, everything after the date is an operator. Dereferencing NaPosicao is
        // sound because the loop stays within 1 to Filhos.size().
        for (int i = 2; i <= v.Filhos.size(); ++i) {
            const TNoRecarga &o = *v.NaPosicao(i);
            auto item = std::make_unique<TRVResumoVendasOperadora>();
            item->Nome = URecargaOnline_T(o, "nome");
            if (!URecargaOnline_T(o, "face").isEmpty()) {
                item->Face = URecargaOnline_C(o, "face");
            }
            if (!URecargaOnline_T(o, "custo").isEmpty()) {
                item->Custo = URecargaOnline_C(o, "custo");
            }
            r->Vendas.push_back(std::move(item));
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultaRelatorioVendas(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoRelatorioVendas>();
        const TNoRecarga &v = c.Exigir(QStringLiteral("vendas"));
        r->Data = URecargaOnline_D(v, "dataConsulta");
        for (int i = 2; i <= v.Filhos.size(); ++i) {
            const TNoRecarga &o = *v.NaPosicao(i);
            auto op = std::make_unique<TRVRelatorioVendasItemOperadora>();
            op->Nome = URecargaOnline_T(o, "nome");
            // The operator's name is its first child and the products follow, so both levels start
            // at 2. An operator with only a name gives an empty product list.
            for (int k = 2; k <= o.Filhos.size(); ++k) {
                const TNoRecarga &p = *o.NaPosicao(k);
                auto pr = std::make_unique<TRVRelatorioVendasItemProduto>();
                pr->Nome = URecargaOnline_T(p, "nomeProduto");
                pr->Codigo = URecargaOnline_T(p, "codigoProduto");
                pr->Qtde = URecargaOnline_I(p, "qtd");
                pr->Face = URecargaOnline_C(p, "face");
                pr->Custo = URecargaOnline_C(p, "custo");
                op->Produtos.push_back(std::move(pr));
            }
            r->Operadoras.push_back(std::move(op));
        }
        return r;
    });
}

std::unique_ptr<TRetorno> TRVRecargaOnline::ConsultarUltimasVendas(Recarga::TTransacao &trans)
{
    return URecargaOnline_Executar(trans, URecargaOnline_Falha::Padrao, [](const TNoRecarga &c) {
        auto r = std::make_unique<TRVRetornoUltimasVendas>();
        for (const TNoRecarga &d : c.Exigir(QStringLiteral("vendas")).Filhos) {
            // Each child's text is one date; a single unreadable one fails the whole query.
            r->Datas << RecargaUtil::StringToTDateTime(d.Texto);
        }
        return r;
    });
}

// ---- RecargaUtil ----

QString RecargaUtil::CurrencyToString(Currency number)
{
    // The decimal point stops the removal of zeros, so "100.0000" shrinks to "100." and then
    // "100", not to "1".
    QString t = number.toFixed(4, QLatin1Char('.'));
    while (t.endsWith(QLatin1Char('0'))) {
        t.chop(1);
    }
    if (t.endsWith(QLatin1Char('.'))) {
        t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

Currency RecargaUtil::StringToCurrency(const QString &number)
{
    QString t = number;
    // Commas count as thousands separators, so "1,234.50" is read as 1234.50. The original text is
    // passed along for the error message.
    t.remove(QLatin1Char(','));
    return URecargaOnline_Decimal(t, number);
}

QString RecargaUtil::TDateTimeToString(const QDateTime &data)
{
    QString t = data.date().toString(QStringLiteral("yyyyMMdd"));
    // Midnight counts as a date without a time, so only the eight digits are sent. An invalid date
    // gives an empty text.
    if (data.time().isValid() && data.time() != QTime(0, 0)) {
        t += QLatin1Char(' ') + data.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return t;
}

QDateTime RecargaUtil::StringToTDateTime(const QString &data)
{
    QString t = data;
    // Short texts are taken as compact dates. "20240305" becomes "2024-0305" and then
    // "2024-03-05", because the second dash goes two places before the end. Texts of ten
    // characters or more must already have their dashes, with or without a time.
    if (t.size() < 10 && t.size() >= 2) {
        t.insert(qMin<qsizetype>(4, t.size()), QLatin1Char('-'));
        t.insert(t.size() - 2, QLatin1Char('-'));
    }
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: (\\d{1,2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime h = m.captured(4).isEmpty()
                            ? QTime(0, 0)
                            : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks only the shape; this refuses dates such as February 30 and hours such
        // as 25, which fall through to the conversion error.
        if (d.isValid() && h.isValid()) {
            return QDateTime(d, h);
        }
    }
    URecargaOnline_Conversao(data, "uma data");
}

QString RecargaUtil::TModeloRecargaToString(TModeloRecarga Value)
{
    switch (Value) {
    case TModeloRecarga::mrOnline:
        return QStringLiteral("ONLINE");
    case TModeloRecarga::mrPIN:
        return QStringLiteral("PIN");
    case TModeloRecarga::mrAmbos:
        return QStringLiteral("AMBOS");
    case TModeloRecarga::mrNenhum:
        break;
    }
    return QString();
}

// The inverse of TModeloRecargaToString. Case matters, and unknown texts, the empty one included,
// give mrNenhum without an error.
TModeloRecarga RecargaUtil::StringToTModeloRecarga(const QString &Value)
{
    if (Value == QLatin1String("ONLINE")) {
        return TModeloRecarga::mrOnline;
    }
    if (Value == QLatin1String("PIN")) {
        return TModeloRecarga::mrPIN;
    }
    if (Value == QLatin1String("AMBOS")) {
        return TModeloRecarga::mrAmbos;
    }
    return TModeloRecarga::mrNenhum;
}

// Pads but does not cut: "7" to width 3 with "0" gives "007", and "1234" stays as it is.
QString RecargaUtil::PadLeft(const QString &str, int Tam, QChar PadChar)
{
    return str.size() >= Tam ? str : QString(Tam - str.size(), PadChar) + str;
}

QString RecargaUtil::PadRight(const QString &str, int Tam, QChar PadChar)
{
    return str.size() >= Tam ? str : str + QString(Tam - str.size(), PadChar);
}

// Encodes the UTF-8 bytes and leaves only letters, digits, "-", ".", "_" and "~" as they are. A
// space becomes "%20", not "+".
QByteArray RecargaUtil::Codificar(const QString &valor)
{
    return QUrl::toPercentEncoding(valor);
}

// Sends one request, without retrying, and returns the parsed answer. libcurl does not copy the
// posted bytes, so params must stay alive until the transfer ends; as the call is synchronous, a
// temporary from the caller is enough.
TDocumentoXML RecargaUtil::CurlPostAndGetXML(const TEnderecoRecarga &endereco, const QByteArray &params)
{
    if (endereco.Url.isEmpty()) {
        throw Exception(QStringLiteral("Informe o servidor da rede de recarga nas configurações do sistema."));
    }
    const QByteArray url = endereco.Url.toUtf8();
    const QByteArray ca = QFile::encodeName(endereco.ArquivoCA);
    URecargaOnline_Curl c;
    if (!c.h) {
        throw Exception(QStringLiteral("Não foi possível iniciar a conexão com o servidor de recarga."));
    }
    char mensagem[CURL_ERROR_SIZE] = {};
    QByteArray corpo;
    const long limite = long(endereco.SegundosLimite);
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, mensagem);
    // Keeps libcurl from using signals for its timeouts, which is needed when the program has
    // other threads.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    // The store's password travels only over verified HTTPS, never redirected.
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed; its 3xx status is then refused by the check on the response code
    // below.
    curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a configured file, libcurl keeps its default certificate authorities; certificate
    // checking stays on in both cases.
    if (!ca.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_CAINFO, ca.constData());
    }
    // Connecting gets at most 15 seconds out of the total: a limit of 30 allows 15 to connect and
    // 30 overall, and a limit of 5 applies to both.
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, qMin(limite, 15L));
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, limite);
    curl_easy_setopt(c.h, CURLOPT_POST, 1L);
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, params.constData());
    // The explicit size makes libcurl send exactly these bytes instead of searching for a
    // terminating zero.
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE, long(params.size()));
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, URecargaOnline_Acumular);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &corpo);
    const CURLcode r = curl_easy_perform(c.h);
    if (r == CURLE_COULDNT_RESOLVE_HOST &&
        !params.toLower().contains(QByteArrayLiteral("codigo_transacao=1"))) {
        // The empty document lets ValidarXML answer with its connection error object; Finalizar
        // treats it as a failure instead.
        return TDocumentoXML();
    }
    if (r != CURLE_OK) {
        // Says what failed and never what was sent.
        switch (r) {
        case CURLE_OPERATION_TIMEDOUT:
            throw Exception(QStringLiteral("O servidor de recarga não respondeu em %1 segundos.").arg(limite));
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            throw Exception(QStringLiteral("A conexão segura com o servidor de recarga foi recusada."));
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            throw Exception(QStringLiteral("Não foi possível conectar ao servidor de recarga."));
        default:
            throw Exception(
                QStringLiteral("Falha na comunicação com o servidor de recarga (código %1).").arg(int(r)));
        }
    }
    long status = 0;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
    // libcurl counts an HTTP error page as a successful transfer, so the status is checked before
    // the body is taken for XML.
    if (status < 200 || status > 299) {
        throw Exception(QStringLiteral("O servidor de recarga respondeu com o erro %1.").arg(status));
    }
    return TDocumentoXML::Ler(corpo);
}
