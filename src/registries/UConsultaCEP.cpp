#include "registries/UConsultaCEP.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <curl/curl.h>

namespace {

// An answer larger than this is no address list.
constexpr qsizetype UConsultaCEP_MaxResposta = 1024 * 1024;

[[noreturn]] void UConsultaCEP_Falha(const QString &motivo)
{
    Exception::raiseWithPrefix(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: "), motivo);
}

size_t UConsultaCEP_Acumular(char *dados, size_t tamanho, size_t quantos, void *destino)
{
    auto *corpo = static_cast<QByteArray *>(destino);
    const size_t n = tamanho * quantos;
    if (corpo->size() + qsizetype(n) > UConsultaCEP_MaxResposta) {
        return 0; // ends the transfer with a write error
    }
    corpo->append(dados, qsizetype(n));
    return n;
}

// The handle and what it needs, released whatever happens.
struct UConsultaCEP_Curl
{
    CURL *h = curl_easy_init();
    ~UConsultaCEP_Curl()
    {
        if (h) {
            curl_easy_cleanup(h);
        }
    }
};

TEnderecoCEP UConsultaCEP_Endereco(const QJsonObject &o)
{
    const auto texto = [&o](const char *nome) {
        const QJsonValue v = o.value(QLatin1String(nome));
        return v.isString() ? v.toString().trimmed() : v.isDouble() ? QString::number(v.toInteger()) : QString();
    };
    TEnderecoCEP e;
    e.CEP = texto("cep");
    e.Logradouro = texto("logradouro");
    e.Bairro = texto("bairro");
    e.Municipio = texto("localidade");
    e.UF = texto("uf");
    e.CodigoIBGE = texto("ibge");
    return e;
}

bool UConsultaCEP_Erro(const QJsonObject &o)
{
    const QJsonValue erro = o.value(QStringLiteral("erro"));
    return !erro.isUndefined() && !(erro.isBool() && !erro.toBool()) &&
           !(erro.isString() && erro.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

} // namespace

TConfigConsultaCEP TConfigConsultaCEP::Ler(TConexao &conexao)
{
    TConfigConsultaCEP c;
    c.URL = CfgText(conexao, Cfg::CEP_URL).trimmed();
    c.Usuario = CfgText(conexao, Cfg::CEP_Usuario);
    c.Senha = CfgText(conexao, Cfg::CEP_Senha);
    c.SegundosLimite = CfgInt(conexao, Cfg::CEP_TempoLimite);
    return c;
}

TConsultaViaCEP::TConsultaViaCEP(TConfigConsultaCEP config) : m_config(std::move(config)) {}

QList<TEnderecoCEP> TConsultaViaCEP::LerResposta(const QByteArray &json)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &erro);
    if (erro.error != QJsonParseError::NoError) {
        throw Exception(QStringLiteral("A resposta do serviço de CEP não é válida: ") + erro.errorString());
    }
    QList<TEnderecoCEP> enderecos;
    if (doc.isObject()) {
        if (!UConsultaCEP_Erro(doc.object())) {
            enderecos << UConsultaCEP_Endereco(doc.object());
        }
        return enderecos;
    }
    if (!doc.isArray()) {
        throw Exception(QStringLiteral("A resposta do serviço de CEP não é válida."));
    }
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject()) {
            throw Exception(QStringLiteral("A resposta do serviço de CEP não é válida."));
        }
        if (!UConsultaCEP_Erro(v.toObject())) {
            enderecos << UConsultaCEP_Endereco(v.toObject());
        }
    }
    return enderecos;
}

QList<TEnderecoCEP> TConsultaViaCEP::BuscarPorCEP(const QString &cep)
{
    const QString digitos = OnlyDigits(cep);
    if (digitos.size() != 8) {
        UConsultaCEP_Falha(QStringLiteral("CEP inválido."));
    }
    if (!m_config.URL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
        !m_config.URL.contains(QLatin1String("{cep}"))) {
        UConsultaCEP_Falha(QStringLiteral("Endereço do serviço de CEP inválido: informe um endereço https:// com "
                                          "{cep} no lugar do CEP."));
    }
    QString url = m_config.URL;
    url.replace(QLatin1String("{cep}"), digitos);
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray usuario = m_config.Usuario.toUtf8();
    const QByteArray senha = m_config.Senha.toUtf8();
    const QByteArray ca = QFile::encodeName(ArquivoCA);

    UConsultaCEP_Curl c;
    if (!c.h) {
        UConsultaCEP_Falha(QStringLiteral("Não foi possível iniciar a conexão."));
    }
    char mensagem[CURL_ERROR_SIZE] = {};
    QByteArray corpo;
    const long limite = long(qBound(1, m_config.SegundosLimite, 300));
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, mensagem);
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_URL, urlBytes.constData());
    // The account travels only over verified HTTPS, redirects included.
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_CAINFO, ca.constData());
    }
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, limite);
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, limite);
    curl_easy_setopt(c.h, CURLOPT_FAILONERROR, 1L);
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c.h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, UConsultaCEP_Acumular);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &corpo);
    const CURLcode r = curl_easy_perform(c.h);
    if (r != CURLE_OK) {
        // The message names the failure and the host, never the account.
        // The library's own text is English: the user is told in Portuguese what went wrong.
        QString texto;
        switch (r) {
        case CURLE_OPERATION_TIMEDOUT:
            texto = QStringLiteral("O serviço de CEP não respondeu em %1 segundos.").arg(limite);
            break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            texto = QStringLiteral("Não foi possível consultar o CEP: sem conexão.");
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            texto = QStringLiteral("Não foi possível consultar o CEP: a conexão segura com o serviço foi recusada.");
            break;
        case CURLE_HTTP_RETURNED_ERROR: {
            long status = 0;
            curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
            texto = QStringLiteral("Não foi possível consultar o CEP: o serviço respondeu com o erro %1.").arg(status);
            break;
        }
        default:
            texto = QStringLiteral("Não foi possível consultar o CEP: falha na comunicação (código %1).").arg(int(r));
            break;
        }
        UConsultaCEP_Falha(texto);
    }
    try {
        return LerResposta(corpo);
    } catch (const Exception &e) {
        UConsultaCEP_Falha(e.message());
    }
}

std::unique_ptr<IConsultaCEP> CriarConsultaCEP(TConexao &conexao)
{
    return std::make_unique<TConsultaViaCEP>(TConfigConsultaCEP::Ler(conexao));
}

std::optional<TEnderecoCEP> EnderecoDaFicha(const QList<TEnderecoCEP> &enderecos, TConexao &conexao,
                                            int tamanhoLogradouro, int tamanhoBairro)
{
    static const QRegularExpression ibge(QStringLiteral("^[0-9]{7}$"));
    static const QRegularExpression uf(QStringLiteral("^[A-Z]{2}$"));
    std::optional<TEnderecoCEP> escolhido;
    for (const TEnderecoCEP &e : enderecos) {
        if (!ibge.match(e.CodigoIBGE).hasMatch() || !uf.match(e.UF).hasMatch() ||
            e.CodigoIBGE == QLatin1String("9999999")) {
            continue;
        }
        QSqlQuery q(conexao.Db());
        q.prepare(QStringLiteral("SELECT cidade, uf FROM cidades WHERE codCidade = ?"));
        q.addBindValue(e.CodigoIBGE);
        if (!q.exec()) {
            throw Exception(QStringLiteral("EnderecoDaFicha: \r") + q.lastError().text());
        }
        if (!q.next() || q.value(1).toString() != e.UF) {
            continue;
        }
        TEnderecoCEP r = e;
        r.Municipio = q.value(0).toString();
        r.UF = q.value(1).toString();
        r.Logradouro = tamanhoLogradouro > 0 ? e.Logradouro.left(tamanhoLogradouro) : e.Logradouro;
        r.Bairro = tamanhoBairro > 0 ? e.Bairro.left(tamanhoBairro) : e.Bairro;
        escolhido = r;
    }
    return escolhido;
}
