// What the service-invoice file jobs share: where their messages and progress go (a label and a
// progress bar that the caller hands in through two small interfaces, so that the window binds
// its widgets and tests a recorder) and the reading of an outside text file.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>

// The label the jobs write their messages in.
class INfseRotulo
{
public:
    virtual ~INfseRotulo() = default;
    virtual void SetText(const QString &texto) = 0;
};

// The progress bar the jobs move.
class INfseBarra
{
public:
    virtual ~INfseBarra() = default;
    virtual void Configurar(int minimo, int maximo, int posicao) = 0;
    virtual void Avancar() = 0;
};

// The largest authorisation or return file taken: far above any real one (999 lines), so that
// a wrong file chosen by mistake is refused before it is loaded.
constexpr qint64 NfseTamanhoMaximoArquivo = 8 * 1024 * 1024;

// The lines of an outside text file: a byte-order mark selects UTF-8 or UTF-16, otherwise the
// bytes are Windows-1252; CR LF, LF and CR all end a line, and a line end at the very end gives
// no empty line. Raises Exception "O arquivo \"<name>\" não foi encontrado." for a missing file
// and refuses one larger than the cap or unreadable.
QStringList LerLinhasArquivoNfse(const QString &arquivo);

// Raises Exception "Linha <indice + 1>: " and the error's message.
[[noreturn]] void NfseErroNaLinha(int indice, const std::exception &e);

class AArquivosNFSe
{
public:
    virtual ~AArquivosNFSe() = default;
    // Not owned; null for none.
    void SetDisplayLabel(INfseRotulo *rotulo) { fDisplayLabel = rotulo; }
    void SetProgressBar(INfseBarra *barra) { fProgressBar = barra; }

protected:
    // Each lets pending window messages through after it has shown something.
    void ConfigurarProgresso(int minimo, int maximo, int posicao);
    // In the label when there is one; otherwise in an information box "NFSe" when `caixa`.
    void Mensagem(const QString &texto, bool caixa = false);
    void Passo();
    // Loading an authorisation or return file: "Lendo o arquivo...", the lines, "Validando
    // arquivo..." and the warning (a box without a label) when the header has not
    // `camposCabecalho` fields.
    QStringList CarregarArquivo(const QString &arquivo, int camposCabecalho);
    // `acao` run on line `indice` (0-based); its error comes back as "Linha <n>: <message>".
    template <class F> static void NaLinha(int indice, F &&acao);

    INfseRotulo *fDisplayLabel = nullptr;
    INfseBarra *fProgressBar = nullptr;
};

template <class F> void AArquivosNFSe::NaLinha(int indice, F &&acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        NfseErroNaLinha(indice, e);
    }
}

// Lets the window repaint during a long job (nothing without an application object).
void NfseProcessarEventos();
