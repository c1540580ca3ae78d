// Building and signing a 500-item NF-e: the builder over a stored movement (TRaizXML.Montar,
// which reads the movement, items and accounts and builds the note in memory) and the signature
// of the note in memory (AssinarNotaNFe), with and without the schema check, against the same rows read by one bare SELECT plus the finished
// document signed by a bare signing call, in the same run. Prints the ratio with and without the
// schema check (target: at most 2x without it).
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
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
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
    BenchSupport::DescartarBase(g_conexao, g_base);
    g_certificado.reset();
    g_componente.reset();
    g_pasta.reset();
}

// The system's path: the note built from the stored movement in memory and signed there (the
// note takes the signature and keeps the signed bytes, which the emission stores and sends).
void Emitir(benchmark::State &state, bool comSchema)
{
    for (auto _ : state) {
        try {
            TRaizXML raiz(*g_conexao, g_componente.get());
            raiz.SetMovimentacao(BenchMovimento);
            raiz.Montar();
            QString erro;
            const std::optional<QByteArray> assinado =
                AssinarNotaNFe(g_componente->NotasFiscais.first(), *g_certificado, true, erro);
            if (!assinado) {
                state.SkipWithError("sign");
                break;
            }
            if (comSchema) {
                QStringList erros;
                if (!TValidadorSchemaNFe::Validar(*assinado, g_schemas, QStringLiteral("nfe_v4.00.xsd"), erros)) {
                    state.SkipWithError("schema");
                    break;
                }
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

void BM_EmitirComSchema(benchmark::State &state)
{
    Emitir(state, true);
}

// The floor: the same rows read by one bare SELECT and the finished document signed.
void BM_SelectEAssinatura(benchmark::State &state)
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
        if (!assinado || linhas != BenchItensNFe) {
            state.SkipWithError("floor");
            break;
        }
        benchmark::DoNotOptimize(assinado->size());
    }
    state.SetItemsProcessed(state.iterations() * BenchItensNFe);
}

BENCHMARK(BM_SelectEAssinatura)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_EmitirSemSchema)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_EmitirComSchema)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double piso = reporter.TimeOf("BM_SelectEAssinatura");
        const double sem = reporter.TimeOf("BM_EmitirSemSchema");
        const double com = reporter.TimeOf("BM_EmitirComSchema");
        LinhaTabela("NF-e built and signed / SELECT and bare signature", piso > 0 && sem > 0 ? sem / piso : 0,
                    "<= 2x", piso > 0 && sem / piso <= 2.0);
        LinhaTabela("the same with the schema check", piso > 0 && com > 0 ? com / piso : 0);
        if (piso <= 0 || sem <= 0 || com <= 0) {
            std::printf("ratio not available\n");
            return 1;
        }
        std::printf("%d-item NF-e built from the stored movement and signed in memory / one SELECT and the bare "
                    "signature (fastest runs): %.2fx without the schema check (target <= 2x), %.2fx with it\n",
                    BenchItensNFe, sem / piso, com / piso);
        return 0;
    });
}
