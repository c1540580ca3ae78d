// The small question shown when a card receipt did not print: try again ("Sim") or give up
// ("Não"). The receipts ask it through the hook that InstalarReimprimir sets.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class TfrmReimprimir : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReimprimir(QWidget *parent = nullptr);

    // Shows the question modally; true for "Sim". "Não" is enabled only when `naoHabilitado`.
    static bool Perguntar(const QString &mensagem, bool naoHabilitado);

    QLabel *lMensagem = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnNao = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape answers "Não" only while it may be chosen.
    void reject() override;
};

// Makes the card receipts ask through this dialog.
void InstalarReimprimir();
