// The scale tab of the settings screen ("Balança"): the scale model and its serial line, read by
// the counter sale's scale reader from the settings file (section "BALANCA").
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

class QComboBox;

class TfraConfigBalanca : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigBalanca(QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The scale models in the order whose positions are stored.
    static QStringList Modelos();

private:
    QComboBox *cbBalanca;
    QComboBox *cbPortaSerial;
    QComboBox *cbBaudBalanca;
    QComboBox *cbDataBits;
    QComboBox *cbParity;
    QComboBox *cbStopBits;
    QComboBox *cbHandShake;
};
