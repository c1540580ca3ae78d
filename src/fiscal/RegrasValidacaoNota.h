// The whole-note check of the note editor without its widgets: the defaults it fills into the
// header row, then the checks in their fixed order, stopping at the first that fails. A failure
// names its message, the kind of box, the objectName of the field to mend and the tab that holds
// it; the screen shows the box and moves the focus. The two questions about old dates are asked
// here, through core's message box.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class TConexao;
class TDataSet;

namespace RegrasValidacaoNota {

// What the check needs from outside the header row.
struct TContexto
{
    QString IeEmpresa;
    QString UfEmpresa;
    QString CepEmpresa;
    QString TipoMovimento;  // "E" or "S": the editor's mode
    QString IdOperador;     // the logged-in operator, for a note without one
    QString DocProprioCombo; // the own-document combo's text, "[S] Sim" or "[N] Não"
    int PosicaoFrete = -1;  // the freight combo's position: 0-2 contracted, 3-4 own, 5 none
    int QtdeReferencias = 0;
    bool AbaImportacao = false; // the tabs' visibility
    bool AbaExportacao = false;
    QString LegendaNome = QStringLiteral("Remetente");
    QString LegendaData = QStringLiteral("Dt. Entrada");
    QString Titulo; // the caption of the boxes this unit asks itself
    QDateTime Agora; // the current date and time; the workstation's when not set
};

struct TFalha
{
    bool Falhou = false;
    QString Mensagem;
    int Tipo = 0;           // MsgFlags of the box
    bool Perguntada = false; // a question already asked and answered "No": nothing more to show
    QString Campo;          // objectName of the field to focus; empty for none
    QString Aba;            // the text of the tab to bring to front; empty for none
};

// The defaults and the checks, in their order; the row must be in edit or insert. The first
// failure is returned; Falhou false when the note may go on. The copies and defaults stay in the
// row either way.
TFalha Validar(TDataSet &movimentacao, const TContexto &contexto);

// Another movement (not `idMovimentacao`) with the same access key.
bool ChaveRepetida(TConexao &conexao, qint64 idMovimentacao, const QString &chave);
// Another entry (not `idMovimentacao`) of the same person, species, series, AIDF and number.
bool NumeroRepetido(TConexao &conexao, qint64 idMovimentacao, const QVariant &idPessoa, const QString &especie,
                    const QString &serie, const QString &aidf, const QString &numNF);

} // namespace RegrasValidacaoNota
