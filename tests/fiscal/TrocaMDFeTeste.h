// What the tests of the two outside MDF-e transmitters share: the fixture with the exchange
// folders (stored with a Windows host's trailing backslash), the MDF-e singleton reset, the
// golden request files kept beside the tests, and small file helpers.
#pragma once

#include "EmissorTeste.h"
#include "ManifestoTeste.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UTrocaArquivosNFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TrocaMDFeTeste {

inline QString Local(const QString &valor)
{
    return TrocaArquivosNFe::PastaLocal(valor);
}

inline QByteArray Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Gravar(const QString &arquivo, const QByteArray &dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
    f.write(dados);
}

inline QString Em(const QString &pasta, const QString &nome)
{
    return Local(pasta) + QLatin1Char('/') + nome;
}

inline QByteArray Golden(const char *nome)
{
    return Ler(QStringLiteral(KELMORA_SOURCE_DIR "/tests/fiscal/golden/") + QString::fromLatin1(nome));
}

// The files left in a folder, by name.
inline QStringList Arquivos(const QString &pasta)
{
    return QDir(Local(pasta)).entryList(QDir::Files, QDir::Name);
}

class Fixture : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        TEmissorMDFe::DeleteInstance();
        PastasDeTroca();
        Empresa.CodCidade = QStringLiteral("3550308");
    }
    void TearDown() override
    {
        TEmissorMDFe::DeleteInstance();
        EmissorFixture::TearDown();
    }
    void Schemas() { SetCfgText(*conexao, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas()); }
    static QString Chave() { return ManifestoTeste::Manifesto().Chave(); }
    // The loaded manifest, authorised when asked.
    static void Carregar(TEmissorMDFe *e, bool autorizado)
    {
        TManifestoMDFe m = ManifestoTeste::Manifesto();
        if (autorizado) {
            m.Protocolo = ManifestoTeste::Protocolo(m.Chave());
        }
        e->GetACBrMDFe()->Manifestos = {m};
    }
};

} // namespace TrocaMDFeTeste
