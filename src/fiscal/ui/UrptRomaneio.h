// The packing list of one movement: its party, key, number, dates, ICMS base and freight over
// its items with quantities, values, profit margin and current price, the number of items and
// the movement's total. Chosen through the menu, or printed at once for a movement by the
// screens that ask for it through the stock engine's packing-list hook.
#pragma once

#include "shell/ui/UrptFiltrado.h"

#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class TConexao;
class TlstAuxiliar;

class TrptRomaneio : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptRomaneio(QWidget *parent = nullptr);

    // How the movement choice runs its search dialog: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // "ENTRADA" for "E", "SAÍDA" for anything else.
    void SetModo(const QString &modo);
    void SetID(qint64 id) { sID = QString::number(id); }
    const QString &ID() const { return sID; }
    const QString &Modo() const { return sModo; }

    // Prints the chosen movement; closes the window after the preview when it is shown.
    void BtnPrintClick() override;
    // The movement choice (". . .").
    void Button1Click();

    // The title by kind and direction: "<MODO> de AJUSTE", "AVARIA", "<MODO> de TRANSFERENCIA",
    // otherwise "ROMANEIO de <MODO>".
    static QString Titulo(const QString &tpNota, const QString &modo);

    QPushButton *Button1 = nullptr;
    QLineEdit *edtNotaFiscal = nullptr;
    TDataSet *zqDetalhe = nullptr;

private:
    void montar(const QString &tpNota);

    QString sID;
    QString sModo;
};

// The packing list of a movement previewed at once (the hook of the note list, the stock
// screens and the store transfers).
void ImprimirRomaneioMovimentacao(qint64 idMovimentacao, const QString &modoMov, QWidget *parent);
