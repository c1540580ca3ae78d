// "Lista de Banco de Horas": the entries of a period (both dates included) of one employee or
// of all, over the shared bank-of-hours dataset, with the four totals under the grid.
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class TlstAuxiliar;

// The bank of hours' buttons in the rights group "Banco de Horas".
void RegistrarDireitosBancoHoras();

class TlstBancoHoras : public TlstBase
{
    Q_OBJECT
public:
    TlstBancoHoras();

    // How the employee search and "Buscar" are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The grid read again with the period and the employee, and the totals with it.
    void Filtrar();
    // The four totals alone.
    void Calcular();
    void btnClentesClick();
    void Button1Click();
    void BtnLocalizarClick();
    qint64 IdFuncionario() const { return m_idFuncionario; }

    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QLineEdit *edtCodigo = nullptr;
    QLineEdit *edtNome = nullptr;
    QPushButton *btnClentes = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *lblCredito = nullptr;
    QLabel *lblDebito = nullptr;
    QLabel *lblSaldoAnterior = nullptr;
    QLabel *lblSaldoGeral = nullptr;

protected:
    void FormShow() override;
    void FormActivate() override;

private:
    void escolherFuncionario(qint64 id, const QString &nome);
    qint64 m_idFuncionario = 0;
    bool m_mostrado = false;
    bool m_calcular = false;
};
