// The EFD ICMS/IPI file of a period: hands the period and the options to the ten block writers,
// runs them in the file's order behind the progress window, joins their lines and saves the
// file, or, when any block reported errors, the errors file in its place.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TConexao;

namespace UProgressoEFD {
class TProgressoEFD;
}
namespace UBloco0 {
class TBloco0;
}
namespace UBlocoB {
class TBlocoB;
}
namespace UBlocoC {
class TBlocoC;
}
namespace UBlocoD {
class TBlocoD;
}
namespace UBlocoE {
class TBlocoE;
}
namespace UBlocoG {
class TBlocoG;
}
namespace UBlocoH {
class TBlocoH;
}
namespace UBlocoK {
class TBlocoK;
}
namespace UBloco1 {
class TBloco1;
}
namespace UBloco9 {
class TBloco9;
}

namespace UEFD {

class TEFD
{
public:
    // Raises "Informe um conector." without a connection.
    explicit TEFD(TConexao *conector);
    ~TEFD();
    TEFD(const TEFD &) = delete;
    TEFD &operator=(const TEFD &) = delete;

    QDate DataInicio;
    QDate DataFim;
    QDate DataInventario;
    bool GerarInventario = false;
    bool GravarDadosECF = true;
    bool GravarDadosLMC = true;
    UBaseEFD::TOrigemCSTs OrigemCSTs = UBaseEFD::TOrigemCSTs::cstProdutos;

    // The progress window binding (not owned); the program's window with its pauses when unset.
    void SetProgresso(UProgressoEFD::TProgressoEFD *progresso) { fProgresso = progresso; }

    // Writes the file named `arquivo` and returns that name, or writes the errors file beside it
    // and returns an empty text. Each file is written to a temporary file in its folder and
    // renamed into place, so a failed run leaves no half file and an older file stays as it was.
    // Any failure raises "TEFD.Salvar\r" and its message.
    QString Salvar(const QString &arquivo);

    bool GeradoSemErros() const { return fGeradoSemErros; }
    QString ArquivoErros() const { return fArquivoErros; }
    // The file's lines of the last run.
    const QStringList &Linhas() const { return fLinhas; }

    UBloco0::TBloco0 &Bloco0() { return *FBloco0; }
    UBlocoC::TBlocoC &BlocoC() { return *FBlocoC; }

    // The name of the errors file of `arquivo`: "_Erros" before its extension.
    static QString NomeArquivoErros(const QString &arquivo);
    // Lines each closed by CR LF, in Windows-1252 ("?" for a character the page lacks).
    static QByteArray Codificar(const QStringList &linhas);

private:
    void Gerar(UProgressoEFD::TProgressoEFD &progresso);
    static void Gravar(const QString &nome, const QStringList &linhas);

    TConexao *fConector;
    std::unique_ptr<UBloco0::TBloco0> FBloco0;
    std::unique_ptr<UBlocoB::TBlocoB> FBlocoB;
    std::unique_ptr<UBlocoC::TBlocoC> FBlocoC;
    std::unique_ptr<UBlocoD::TBlocoD> FBlocoD;
    std::unique_ptr<UBlocoE::TBlocoE> FBlocoE;
    std::unique_ptr<UBlocoG::TBlocoG> FBlocoG;
    std::unique_ptr<UBlocoH::TBlocoH> FBlocoH;
    std::unique_ptr<UBlocoK::TBlocoK> FBlocoK;
    std::unique_ptr<UBloco1::TBloco1> FBloco1;
    std::unique_ptr<UBloco9::TBloco9> FBloco9;
    UProgressoEFD::TProgressoEFD *fProgresso = nullptr;
    QStringList fLinhas;
    bool fGeradoSemErros = true;
    QString fArquivoErros;
};

} // namespace UEFD
