// What the SAT drivers' tests share: a settings file of their own in a private folder (the
// session number lives there), the archive and integrator folders below it, a sale, and the
// MF-e integrator's stand-in: a thread that watches the input folder and answers each request
// with the reply the test scripted for its method.
#pragma once

#include "core/UConfig.h"
#include "core/UProtecao.h"
#include "devices/Dto.SAT.h"
#include "devices/USat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class SatPastasFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        SetProtectionKey(QByteArray(32, 'k'));
        SetConfigFileName(pasta.path() + QStringLiteral("/empresa.cfg"));
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        TConfigIni::DeleteInstance();
        TSat::DeleteInstance();
        for (const char *p : {"xml", "in", "out"}) {
            QDir().mkpath(Caminho(QLatin1String(p)));
        }
    }
    void TearDown() override
    {
        TSat::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }
    QString Caminho(const QString &relativo) const { return pasta.path() + QLatin1Char('/') + relativo; }

    // The configuration of a workstation whose folders are below the test's folder.
    TConfigSat Config(TRegimeTributario regime = rtSimplesNacional) const
    {
        TConfigSat c;
        c.Modelo = smDinamico_cdecl;
        c.ArqLog = Caminho(QStringLiteral("log/sat.txt"));
        c.CodigoAtivacao = QStringLiteral("ativa-segredo-77");
        c.Assinatura = QStringLiteral("ASSINATURA-SECRETA-SH");
        c.ChaveAcessoValidador = QStringLiteral("chave-validador-99");
        c.CnpjSH = QStringLiteral("16716114000172");
        c.NumeroCaixa = 1;
        c.Emitente.CNPJ = QStringLiteral("14200166000166");
        c.Emitente.IE = QStringLiteral("111111111111");
        c.Emitente.RegTrib = regime;
        c.versaoDadosEnt = QStringLiteral("0.07");
        c.EhUTF8 = true;
        c.DirArquivoEnvio = Caminho(QStringLiteral("xml/CF-e/Env/"));
        c.DirArquivoAut = Caminho(QStringLiteral("xml/CF-e/Aut/"));
        c.DirArquivoCanc = Caminho(QStringLiteral("xml/CF-e/Canc/"));
        c.DirInput = Caminho(QStringLiteral("in"));
        c.DirOutput = Caminho(QStringLiteral("out"));
        return c;
    }
    // The files of an archive folder's month folders, by name.
    QStringList Arquivados(const QString &tipo) const
    {
        QStringList r;
        const QString base = Caminho(QStringLiteral("xml/CF-e/") + tipo);
        for (const QString &mes : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString &f : QDir(base + QLatin1Char('/') + mes).entryList(QDir::Files)) {
                r << mes + QLatin1Char('/') + f;
            }
        }
        return r;
    }
    static QString Ler(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir pasta;
};

// One item of 10.00 under the given codes, paid with `pago` in money.
inline void VendaSimples(TSATDto &v, const QString &nome, Currency pago, TCstCsosn cst = csosn102, TCstPis pis = pis01,
                         TCstCofins cofins = cof01)
{
    TItemSATDto *a = v.Itens.Add();
    TProdutoSATDto *p = a->Produto();
    p->Codigo = QStringLiteral("1001");
    p->Nome = nome;
    p->NCM = QStringLiteral("23091000");
    p->CFOP = QStringLiteral("5102");
    p->Unidade = QStringLiteral("UN");
    p->SetQuantidade(Currency(1));
    p->SetValUnitario(Currency(10));
    TImpostosSATDto *i = a->Impostos();
    i->ICMS.CST = cst;
    i->ICMS.Percentual = Currency(18);
    i->PIS.CST = pis;
    i->PIS.BaseCalculo = Currency(10);
    i->PIS.Percentual = Currency::fromRaw(16500);
    i->COFINS.CST = cofins;
    i->COFINS.BaseCalculo = Currency(10);
    i->COFINS.Percentual = Currency::fromRaw(76000);
    TFormaPgtoSATDto *pg = v.Pagamento.Add();
    pg->Codigo = 1;
    pg->SetValor(pago);
}

// The integrator's stand-in. For each request "kelmora-<id>.xml" in the input folder it records
// the request's text, removes it and writes into the output folder the reply of the request's
// method: `Retorno` gives the equipment's "|" fields, `Resposta` the inner XML of Resposta for
// the validator's methods; a method with neither gets no reply.
class IntegradorFalso
{
public:
    IntegradorFalso(const QString &entrada, const QString &saida) : m_entrada(entrada), m_saida(saida)
    {
        m_thread = std::thread([this] { Rodar(); });
    }
    ~IntegradorFalso()
    {
        m_parar = true;
        m_thread.join();
    }
    void Retorno(const QString &metodo, const QString &campos)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_retornos[metodo] = campos;
    }
    void Resposta(const QString &metodo, const QString &codigo, const QString &valor, const QString &resposta)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_respostas[metodo] = {codigo, valor, resposta};
    }
    QStringList Requisicoes()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_requisicoes;
    }

private:
    struct TResp
    {
        QString codigo, valor, resposta;
    };
    void Rodar()
    {
        while (!m_parar) {
            for (const QString &nome :
                 QDir(m_entrada).entryList({QStringLiteral("kelmora-*.xml")}, QDir::Files, QDir::Name)) {
                QFile f(m_entrada + QLatin1Char('/') + nome);
                if (!f.open(QIODevice::ReadOnly)) {
                    continue;
                }
                const QString texto = QString::fromUtf8(f.readAll());
                f.close();
                f.remove();
                const QString id = QRegularExpression(QStringLiteral("<Identificador><Valor>([^<]*)</Valor>"))
                                       .match(texto)
                                       .captured(1);
                const QString metodo =
                    QRegularExpression(QStringLiteral("<Metodo Nome=\"([^\"]*)\"")).match(texto).captured(1);
                QString corpo;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_requisicoes << texto;
                    if (m_retornos.count(metodo)) {
                        corpo = QStringLiteral("<IntegradorResposta><Codigo>AP</Codigo><Valor>ok</Valor>"
                                               "</IntegradorResposta><Resposta><retorno>%1</retorno></Resposta>")
                                    .arg(QString(m_retornos[metodo]).replace(QStringLiteral("{sessao}"), id));
                    } else if (m_respostas.count(metodo)) {
                        const TResp &r = m_respostas[metodo];
                        corpo = QStringLiteral("<IntegradorResposta><Codigo>%1</Codigo><Valor>%2</Valor>"
                                               "</IntegradorResposta><Resposta>%3</Resposta>")
                                    .arg(r.codigo, r.valor, r.resposta);
                    } else {
                        continue;
                    }
                }
                const QString xml =
                    QStringLiteral("<Integrador><Identificador><Valor>%1</Valor></Identificador>%2</Integrador>")
                        .arg(id, corpo);
                const QString tmp = m_saida + QStringLiteral("/kelmora-") + id + QStringLiteral(".part");
                QFile o(tmp);
                if (o.open(QIODevice::WriteOnly)) {
                    o.write(xml.toUtf8());
                    o.close();
                    QFile::rename(tmp, m_saida + QStringLiteral("/kelmora-") + id + QStringLiteral(".xml"));
                }
            }
            QThread::msleep(5);
        }
    }

    QString m_entrada, m_saida;
    std::atomic<bool> m_parar{false};
    std::mutex m_mutex;
    std::map<QString, QString> m_retornos;
    std::map<QString, TResp> m_respostas;
    QStringList m_requisicoes;
    std::thread m_thread;
};
