// The receipt-printer tab of the settings screen ("MINI-IMPRESSORA"), and what the device tabs
// share: the fixed lists of printer kinds, ports, baud rates and data bits, the port selection
// rule, and the folder and file choosers (replaceable, so tests need no native dialog).
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TComboBoxEx2;

namespace ConfigDispositivos {

// The nine printer kinds, "[code] name", in list order ("[3] Nenhuma" first).
QStringList ModelosImpressora();
// The printers installed in the operating system for the spooler kinds (codes 2 and 6), else none.
QStringList Impressoras(int codigo);
// The workstation's ports: the serial devices (standing for COM1 to COM10, and the USB serial
// adapters) followed, unless serial only, by the USB printer and the three parallel ports.
QStringList Portas(bool somenteSerial);
QStringList Bauds();
QStringList DataBits();

// Fills the list; a stored port that is not empty and not listed is added at the end; the entry
// equal to the stored text is selected (none when there is none).
void CarregarPorta(QComboBox *combo, const QStringList &portas, const QString &gravada);
// A port a device can be opened on: one of the list or a device path of this system.
bool PortaValida(const QString &porta);
// The text as a whole number; false when it is none (an empty text among them).
bool InteiroDoTexto(const QString &texto, int &valor);
// The message of a number that does not convert, as the settings readers give it.
QString MensagemInteiroInvalido(const QString &texto);

// Refuses a write that the tab's own check refuses: raises its message before anything is written.
void ExigirValida(TAbaConfiguracao &aba);

// Folder and file choosers: return the chosen path, empty when cancelled.
extern std::function<QString(QWidget *parent, const QString &titulo)> EscolherPasta;
extern std::function<QString(QWidget *parent, const QString &titulo, const QString &filtro)> EscolherArquivo;

// A text edit of these tabs: typed letters become capitals unless `manterCaixa` (paths, keys,
// passwords and names that other systems compare as typed); masked when `mascarado`.
QLineEdit *CampoTexto(QWidget *parent, const char *nome, bool manterCaixa = false, bool mascarado = false);
QComboBox *Lista(QWidget *parent, const char *nome, const QStringList &itens);
QSpinBox *Spin(QWidget *parent, const char *nome, int minimo, int maximo);
// Selects a stored position of a fixed list; a position the list does not have selects nothing.
void Posicao(QComboBox *combo, int posicao);

} // namespace ConfigDispositivos

class TfraConfigImpressora : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigImpressora(QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The printer rule: which controls the chosen kind uses.
    void cbFabricanteChange();

private:
    int codigoFabricante() const;

    TComboBoxEx2 *cbFabricante;
    QComboBox *cbImpressora;
    QComboBox *cbPorta;
    QComboBox *cbBaudRate;
    QLineEdit *edtMensagem;
    QCheckBox *cbBaixaAutomatica;
    QCheckBox *cbImpComprovante;
    QCheckBox *cbPreVisualizarCFeNFCe;
};
