// "Percentual de Clientes por Contador/Credenciada": the persons of each accountant firm (or of
// one), monthly clients or not, the ten first firms and "Outros" with everyone else.
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

class QComboBox;

class TrptClienteporContador : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptClienteporContador();

    QLineEdit *edtContador;
    QPushButton *btnContador;
    QComboBox *cbMensalista;

protected:
    void Calcular(TConexao &conexao) override;

private:
    std::optional<qint64> m_idFirma;
};
