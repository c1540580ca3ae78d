// An emitter kind for the tests of the shared emitter: its transmission answers as the test
// scripts them and keeps what it was asked; and a fixture with the company, the settings table,
// the workstation's settings file and an archive folder of its own.
#pragma once

#include "ConexaoTeste.h"
#include "NotaTeste.h"
#include "ScriptedPresenter.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Stands in for a real transmitter: it records each XML sent and each key consulted, then answers
// from two queues the test fills. The fixture registers it with the factory for three emitter
// kinds, so code that asks the factory for one of them gets this class. A test takes the same
// emitter through Emissor, queues its answers, runs the code and reads the records.
class EmissorTeste : public TEmissorNFe
{
public:
    EmissorTeste() = default;
    QList<TSituacaoNFe> respostasEnvio;
    QList<TSituacaoNFe> respostasConsulta;
    QList<QByteArray> enviados;
    QStringList consultados;

    TReturnInteger CancelarNFe(const QString &) override { return {}; }
    TReturnInteger CartaCorrecaoEletronica(int, const QString &) override { return {}; }
    TReturnBoolean InutilizarSequencia(const QString &, const QString &, int, int, int, int) override { return {}; }
    TReturnBoolean VerificarNFe() override { return {}; }
    bool DuplicidadeNFe() override { return false; }
    TReturnBoolean ConsultaServico() override { return {}; }
    using TEmissorNFe::GetCaminhoPendente;

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &, const QByteArray &xml, int, bool) override
    {
        // Recorded before the answer is chosen, so a send with no scripted answer is kept too.
        // With two answers queued, a third send gets a default TSituacaoNFe.
        enviados << xml;
        return respostasEnvio.isEmpty() ? TSituacaoNFe{} : respostasEnvio.takeFirst();
    }
    TSituacaoNFe ConsultarSituacao(const QString &chave) override
    {
        consultados << chave;
        return respostasConsulta.isEmpty() ? TSituacaoNFe{} : respostasConsulta.takeFirst();
    }
};

// A second kind, to show that the first one made stays for the run.
class OutroEmissorTeste : public EmissorTeste
{
};

class EmissorFixture : public ConexaoFixture
{
protected:
    // Dropped and created anew, so the settings table starts empty; its key allows one value for
    // each grupo and chave.
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) "
                                    "NOT NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
    }
    void SetUp() override
    {
        ConexaoFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        // Dropped only after the folder and the file name are set, so that the next instance is
        // created under this test's paths.
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        presenter = &ScriptedPresenter::Install();
        Empresa = TEmpresa();
        Empresa.UF = QStringLiteral("SP");
        Empresa.Ambiente = 2;
        Empresa.CRT = 1;
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        // The same class serves all three kinds, so the tests don't depend on which of them is
        // asked for.
        for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
            TEmissorNFeFactory::RegistrarEmissor(t, [](TTipoVendaXML v, TConexao &c, TTipoOperacao o) {
                return TEmissorNFe::CreateInstance<EmissorTeste>(v, c, o);
            });
        }
    }
    void TearDown() override
    {
        for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
            TEmissorNFeFactory::RemoverEmissor(t);
        }
        // The emitter was created with this fixture's connection, so it goes before the base class
        // tears down.
        TEmissorNFe::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
        Empresa = TEmpresa();
        ConexaoFixture::TearDown();
    }

    EmissorTeste *Emissor(TTipoVendaXML tipo = toNFe)
    {
        // The schema folder is stored before the emitter is asked for, so the setting is there
        // from its first use. The cast gives null if the factory returns an emitter of another
        // class.
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        return dynamic_cast<EmissorTeste *>(TEmissorNFeFactory::GetEmissorNFe(tipo, *conexao, toEmissao));
    }
    QString Arquivo(const QString &relativo) const { return pasta.filePath(relativo); }
    // The folders of the outside transmitters, made under the fixture's folder and stored with
    // the trailing backslash of a Windows host.
    void PastasDeTroca()
    {
        Empresa.Enviar = pasta.filePath(QStringLiteral("Envio")) + QLatin1Char('\\');
        Empresa.Recusadas = pasta.filePath(QStringLiteral("Erro")) + QLatin1Char('\\');
        Empresa.Aguardando = pasta.filePath(QStringLiteral("Aguardando")) + QLatin1Char('\\');
        for (const QString *p :
             {&Empresa.Enviar, &Empresa.Enviadas, &Empresa.Recusadas, &Empresa.Retorno, &Empresa.Aguardando}) {
            // Works on a copy, because replace changes the string in place and Empresa must keep
            // its backslash. Outside Windows "Envio\" would name a folder with a backslash in it;
            // as "Envio/" it makes Envio.
            QDir().mkpath(QString(*p).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
    }

    // Deleted with its contents when the fixture object is destroyed, which is after TearDown;
    // each test has its own.
    QTemporaryDir pasta;
    ScriptedPresenter *presenter = nullptr;
};
