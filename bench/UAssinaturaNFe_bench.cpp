// Building, checking and signing a 500-item NF-e: the builder over a stored movement
// (TRaizXML.Montar, which reads the movement, items and accounts and builds the note in memory),
// the schema and rule check every emission runs before it sends (ValidarRegrasNFe) and the
// signature of the note in memory (AssinarNotaNFe), against the same rows read by one bare SELECT,
// the finished document signed by a bare signing call and that document checked bare (libxml2
// against the schema parsed once, the access key's check digit and fields), in the same run.
// Prints the ratio with the check (target: at most 2x) and without it on both sides.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/URaizXML.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

constexpr int BenchItensNFe = 500;
constexpr qint64 BenchMovimento = 1;

std::unique_ptr<QTemporaryDir> g_pasta;
std::unique_ptr<TConexao> g_conexao;
std::unique_ptr<TCertificadoNFe> g_certificado;
std::unique_ptr<TComponenteNFe> g_componente;
QByteArray g_documento; // the finished note, unsigned, for the bare signing
QString g_base;
QString g_schemas;
xmlSchemaPtr g_schema = nullptr; // nfe_v4.00.xsd parsed once, for the bare check

// A throwaway A1 certificate of the company, made in memory.
std::unique_ptr<TCertificadoNFe> CertificadoDeTeste()
{
    EVP_PKEY *chave = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 365 * 24 * 3600);
    X509_set_pubkey(cert, chave);
    X509_NAME *n = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("PET SHOP AMIGO FIEL LTDA:11222333000181"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, n);
    X509_sign(cert, chave, EVP_sha256());
    PKCS12 *p12 = PKCS12_create("bench", nullptr, chave, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char *der = nullptr;
    const int tam = i2d_PKCS12(p12, &der);
    const QByteArray pfx(reinterpret_cast<const char *>(der), tam);
    OPENSSL_free(der);
    PKCS12_free(p12);
    X509_free(cert);
    EVP_PKEY_free(chave);
    QString erro;
    auto c = TCertificadoNFe::DePKCS12(pfx, QStringLiteral("bench"), erro);
    if (!c) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(erro));
    }
    return c;
}

bool Prepare()
{
    g_pasta = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_pasta->path().toUtf8());
    SetConfigFileName(g_pasta->filePath(QStringLiteral("ZUVO.cfg")));
    g_schemas = BenchSupport::Env("KELMORA_SCHEMAS_NFE", QStringLiteral(KELMORA_SCHEMAS_NFE_DIR));
    g_base = QStringLiteral("kb_nfe_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_base)) {
        return false;
    }
    g_certificado = CertificadoDeTeste();
    if (!g_certificado) {
        return false;
    }
    Empresa = TEmpresa();
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.UF = QStringLiteral("SP");
    Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
    Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
    Empresa.Logradouro = QStringLiteral("Rua das Flores");
    Empresa.Numero = QStringLiteral("100");
    Empresa.Bairro = QStringLiteral("Centro");
    Empresa.Cidade = QStringLiteral("São Paulo");
    Empresa.CEP = QStringLiteral("01001-000");
    Empresa.IE = QStringLiteral("110.042.490.114");
    Empresa.CRT = 1;
    Empresa.Ambiente = 2;
    TConexao &c = *g_conexao;
    bool ok =
        BenchSupport::Exec(c,
                           QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) "
                                          "VALUES (1, 'VENDA DE MERCADORIA', 'S', 'N', 'N') ON DUPLICATE KEY UPDATE "
                                          "descricao = VALUES(descricao)")) &&
        BenchSupport::Exec(c, QStringLiteral("INSERT INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')")) &&
        BenchSupport::Exec(
            c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')")) &&
        BenchSupport::Exec(
            c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)")) &&
        BenchSupport::Exec(c,
                           QStringLiteral("INSERT INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, "
                                          "pMunicipal) VALUES ('23091000', 'RACAO', 20, 10, 5, 0)")) &&
        BenchSupport::Exec(
            c,
            QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, "
                           "hrMovimentacao, tpEmissao, dtEmissao, hrEmissao, numNF, cpfCnpj, nomePessoa, codcidade, "
                           "codPais, uf, cidade, bairro, logradouro, numero, cep, idNatOp, idAidf, especie, serie, "
                           "docProprio, finNFe, modFrete, valICMSST) VALUES (%1, 'M', 'NFe', 'S', '2026-03-10', "
                           "'10:00:00', '1', '2026-03-10', '10:00:00', %1, '529.982.247-25', 'MARIA DA SILVA', "
                           "'3550308', '1058', 'SP', 'São Paulo', 'Centro', 'Rua A', '10', '01002-000', 1, 1, 'NFe', "
                           "'1', 'S', 1, 9, 0)")
                .arg(BenchMovimento));
    for (int p = 1; ok && p <= BenchItensNFe; ++p) {
        ok = BenchSupport::Exec(c,
                                QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm) VALUES "
                                               "(%1, 1, 'PRODUTO %1', 'UN', '23091000')")
                                    .arg(p)) &&
             BenchSupport::Exec(c, QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, "
                                                  "idProduto, tipo, qtde, valUn, subTotal, codCfop, orig, cstICMS, "
                                                  "cstIPI, cstPIS, cstCOFINS, cancelado) VALUES (%1, %2, %3, %3, 'P', "
                                                  "1, 10, 10, '5102', 0, '102', '-1', '07', '07', 'N')")
                                       .arg(BenchMovimento * 1000 + p)
                                       .arg(BenchMovimento)
                                       .arg(p));
    }
    ok = ok && BenchSupport::Exec(c, QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, "
                                                    "idCaixa, dtLancamento, dtVencimento, valor, codTipoPg, valBaixa, "
                                                    "dtBaixa, codContasCaixa) VALUES (1, 'MOV', 'C', 'P', %1, 1, "
                                                    "'2026-03-10 10:00:00', '2026-03-10', %2, 'DI', %2, "
                                                    "'2026-03-10 18:00:00', '1.01')")
                                         .arg(BenchMovimento)
                                         .arg(BenchItensNFe * 10));
    if (!ok || !BenchSupport::Confirmar(c)) {
        return false;
    }
    {
        xmlSchemaParserCtxtPtr p =
            xmlSchemaNewParserCtxt(QFile::encodeName(QDir(g_schemas).filePath(QStringLiteral("nfe_v4.00.xsd"))).constData());
        g_schema = p ? xmlSchemaParse(p) : nullptr;
        if (p) {
            xmlSchemaFreeParserCtxt(p);
        }
        if (!g_schema) {
            std::fprintf(stderr, "bench: the schema nfe_v4.00.xsd was not read from %s\n", qPrintable(g_schemas));
            return false;
        }
    }
    g_componente = std::make_unique<TComponenteNFe>();
    g_componente->Configuracoes.PastaSchemas = g_schemas;
    g_componente->Configuracoes.Ambiente = 2;
    g_componente->Configuracoes.Modelo = 55;
    try {
        TRaizXML raiz(c, g_componente.get());
        raiz.SetMovimentacao(BenchMovimento);
        raiz.Montar();
        g_documento = g_componente->NotasFiscais.first().GravarNFe(true);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    return true;
}

void Cleanup()
{
    if (g_schema) {
        xmlSchemaFree(g_schema);
        g_schema = nullptr;
    }
    BenchSupport::DescartarBase(g_conexao, g_base);
    g_certificado.reset();
    g_componente.reset();
    g_pasta.reset();
}

// The system's path: the note built from the stored movement in memory, checked as every emission
// checks it before the send (the schema and the rules), and signed there (the note takes the
// signature and keeps the signed bytes, which the emission stores and sends).
void Emitir(benchmark::State &state, bool comChecagem)
{
    for (auto _ : state) {
        try {
            TRaizXML raiz(*g_conexao, g_componente.get());
            raiz.SetMovimentacao(BenchMovimento);
            raiz.Montar();
            QString erro;
            if (comChecagem && !ValidarRegrasNFe(*g_componente, erro)) {
                state.SkipWithError(qPrintable(QStringLiteral("check: ") + erro));
                break;
            }
            const std::optional<QByteArray> assinado =
                AssinarNotaNFe(g_componente->NotasFiscais.first(), *g_certificado, true, erro);
            if (!assinado) {
                state.SkipWithError("sign");
                break;
            }
            benchmark::DoNotOptimize(assinado->size());
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchItensNFe);
}

void BM_EmitirSemSchema(benchmark::State &state)
{
    Emitir(state, false);
}

void BM_EmitirComChecagem(benchmark::State &state)
{
    Emitir(state, true);
}

// Errors are kept quiet: the check answers only whether the document passed. A template, as
// libxml2 versions differ on the error's constness.
template <class E> void BarePararErro(void *, E *) {}

// The first element named `nome` under `no` (depth first).
xmlNodePtr BareAchar(xmlNodePtr no, const char *nome)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlStrcmp(n->name, BAD_CAST nome) == 0) {
            return n;
        }
        if (xmlNodePtr f = BareAchar(n->children, nome)) {
            return f;
        }
    }
    return nullptr;
}

QString BareTexto(xmlNodePtr pai, const char *nome)
{
    xmlNodePtr n = pai ? BareAchar(pai->children, nome) : nullptr;
    if (!n) {
        return QString();
    }
    xmlChar *t = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return r;
}

// The bare check of the signed document: valid by the schema, the access key's check digit
// (modulo 11 over weights 2 to 9) and its fields (state, model, series, number, form, code)
// those of the note, the numeric code not its number.
bool BareChecar(const QByteArray &xml)
{
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) {
        return false;
    }
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(g_schema);
    xmlSchemaSetValidStructuredErrors(v, BarePararErro, nullptr);
    bool ok = xmlSchemaValidateDoc(v, doc) == 0;
    xmlSchemaFreeValidCtxt(v);
    xmlNodePtr inf = ok ? BareAchar(xmlDocGetRootElement(doc), "infNFe") : nullptr;
    xmlNodePtr ide = inf ? BareAchar(inf->children, "ide") : nullptr;
    ok = ide != nullptr;
    if (ok) {
        xmlChar *id = xmlGetProp(inf, BAD_CAST "Id");
        const QString chave = QString::fromLatin1(reinterpret_cast<const char *>(id)).mid(3);
        xmlFree(id);
        int soma = 0;
        for (int i = 42, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1) {
            soma += (chave.at(i).unicode() - '0') * peso;
        }
        const int resto = soma % 11;
        const int dv = resto < 2 ? 0 : 11 - resto;
        const QString nNF = BareTexto(ide, "nNF");
        const QString cNF = BareTexto(ide, "cNF");
        ok = chave.size() == 44 && chave.at(43).unicode() - '0' == dv && BareTexto(ide, "cDV") == chave.right(1) &&
             chave.left(2) == BareTexto(ide, "cUF") && chave.mid(20, 2) == BareTexto(ide, "mod") &&
             chave.mid(22, 3).toInt() == BareTexto(ide, "serie").toInt() &&
             chave.mid(25, 9).toLongLong() == nNF.toLongLong() && chave.mid(34, 1) == BareTexto(ide, "tpEmis") &&
             chave.mid(35, 8) == cNF && cNF.toLongLong() != nNF.toLongLong();
    }
    xmlFreeDoc(doc);
    return ok;
}

// The floor: the same rows read by one bare SELECT and the finished document signed; with
// `comChecagem`, the signed document checked bare.
void SelectEAssinatura(benchmark::State &state, bool comChecagem)
{
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT m.*, i.*, p.nome, p.ncm, p.un FROM movimentacao m JOIN itens i ON "
                                 "i.idMovimentacao = m.idMovimentacao JOIN produtos p ON p.idProduto = i.idProduto "
                                 "WHERE m.idMovimentacao = ?"));
        q.addBindValue(BenchMovimento);
        qint64 linhas = 0;
        if (q.exec()) {
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(0));
                ++linhas;
            }
        }
        QString erro;
        const std::optional<QByteArray> assinado =
            AssinarXMLNFe(g_documento, QStringLiteral("infNFe"), *g_certificado, erro);
        if (!assinado || linhas != BenchItensNFe || (comChecagem && !BareChecar(*assinado))) {
            state.SkipWithError("floor");
            break;
        }
        benchmark::DoNotOptimize(assinado->size());
    }
    state.SetItemsProcessed(state.iterations() * BenchItensNFe);
}

void BM_SelectEAssinatura(benchmark::State &state)
{
    SelectEAssinatura(state, false);
}

void BM_SelectChecagemEAssinatura(benchmark::State &state)
{
    SelectEAssinatura(state, true);
}

BENCHMARK(BM_SelectChecagemEAssinatura)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_EmitirComChecagem)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_SelectEAssinatura)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_EmitirSemSchema)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const TRazao com = reporter.Razao("BM_EmitirComChecagem", "BM_SelectChecagemEAssinatura");
        const TRazao sem = reporter.Razao("BM_EmitirSemSchema", "BM_SelectEAssinatura");
        LinhaTabela("NF-e built, checked and signed / SELECT, bare check and signature", com, "<= 2x",
                    com.rapida <= 2.0);
        LinhaTabela("the same without the check on either side", sem);
        if (com.rapida <= 0 || sem.rapida <= 0) {
            std::printf("ratio not available\n");
            return 1;
        }
        std::printf("%d-item NF-e built from the stored movement, checked and signed in memory / one SELECT, the "
                    "bare check and the bare signature (fastest runs): %.2fx (target <= 2x); %.2fx without the "
                    "check on either side\n",
                    BenchItensNFe, com.rapida, sem.rapida);
        return 0;
    });
}
