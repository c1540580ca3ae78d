// The service-invoice exchange as the NFS-e window and the service screens call it: free RPS
// numbers from an authorisation file, numbers given to the service items, the RPS batch and the
// return file. Each operation is one unit of work on the controller's connection, committed
// once when every step has succeeded and undone otherwise; errors pass out to the caller.
#pragma once

#include "fiscal/uArquivosNFSe.h"
#include "shell/UVariaveisGlobais.h"

#include <QString>
#include <functional>

class TConexao;

class TControleNfse
{
public:
    // Takes a copy of the program's company record as `Prestador`. Raises EParamError
    // "Informe um conector" without a connection.
    explicit TControleNfse(TConexao *conector);
    TControleNfse(const TControleNfse &) = delete;
    TControleNfse &operator=(const TControleNfse &) = delete;

    TConexao *Conector() const { return fConector; }
    TEmpresa &Prestador() { return fPrestador; }
    // Not owned; null for none. Without a label no message is shown at all.
    void SetDisplayLabel(INfseRotulo *rotulo) { fDisplayLabel = rotulo; }
    void SetProgressBar(INfseBarra *barra) { fProgressBar = barra; }

    // The number of new RPS numbers the file brought (a repeated new number counted twice).
    int ObterRPS(const QString &arquivo);
    // Gives free numbers, smallest first, to the items without one: of the document `idServico`,
    // or of every document when empty (then without the confirmation). Nothing changes when
    // there are fewer free numbers than items. Two workstations never give the same number.
    void AtribuirRPS(const QString &idServico);
    // The RPS written into the batch in `pasta` (the company's PastaISS when empty).
    int EnviarLoteRPS(const QString &pasta);
    // The NFS-e applied from the return file.
    int ConciliarNFSe(const QString &arquivo);

    // Runs between the batch written and the commit of its marks; a failure raised here undoes
    // the marks and removes the batch (the checks of that path use it).
    std::function<void()> AntesDeConfirmarLote;

private:
    void ConfigurarProgresso(int minimo, int maximo, int posicao);
    void Mensagem(const QString &texto);
    void Passo();

    TConexao *fConector;
    INfseRotulo *fDisplayLabel = nullptr;
    INfseBarra *fProgressBar = nullptr;
    TEmpresa fPrestador;
};
