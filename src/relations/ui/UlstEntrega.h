// The delivery list ("Lista de entregas") over the shared deliveries dataset, filtered by a
// period (generation, leaving or delivery; the end date counts whole), a route, a state and a
// customer; from it the generation dialog is opened.
#pragma once

#include "shell/ui/UlstBase.h"

#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class TDataSet;
class QRadioButton;
class TfrmGerarEntregas;
class TlstAuxiliar;

// The delivery list's buttons in the rights group "Entregas".
void RegistrarDireitosEntregas();

class TlstEntrega : public TlstBase
{
    Q_OBJECT
public:
    TlstEntrega();

    // How the customer search and the generation dialog are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    static inline std::function<int(TfrmGerarEntregas &)> ExecutarGerar;

    // The list read again with the filters.
    void Filtrar();
    void btnClienteClick();
    void btnGerarEntregasClick();
    // The partial-delivery receipt of the list's route.
    void btnRotaClick();
    void BtnLocalizarClick();
    // The grid's menu: the current delivery's state set by hand and posted.
    void MudarSituacao(const QString &codigo);
    qint64 IdCliente() const { return m_idCliente; }

    QRadioButton *rbTodos = nullptr;
    QRadioButton *rbGeracao = nullptr;
    QRadioButton *rbSaida = nullptr;
    QRadioButton *rbEntrega = nullptr;
    QDateEdit *dtDe = nullptr;
    QDateEdit *dtAte = nullptr;
    QComboBox *cbRota = nullptr;
    QComboBox *cbSituacao = nullptr;
    QLineEdit *edtCliente = nullptr;
    QPushButton *btnCliente = nullptr;
    QPushButton *btnGerarEntregas = nullptr;
    QPushButton *btnRota = nullptr;
    QMenu *pmSituacao = nullptr;

protected:
    void FormShow() override;

private:
    // The filter's conditions (aliases e, v, p) with their parameters bound on `q`.
    QStringList Condicoes(TDataSet &q) const;
    qint64 m_idCliente = 0;
};
