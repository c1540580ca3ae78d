// "Prospecção": the visits of a period per seller with their reaction, state, contact and
// quote request, the notes under a visit that has them, a count per seller and in all. An
// operator without the right to choose the seller sees only his own.
#pragma once

#include "relations/UProspeccao.h"
#include "shell/ui/UrptFiltrado.h"

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TlstAuxiliar;

class TrptProspeccao : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptProspeccao(QWidget *parent = nullptr);

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnVendedorClick();
    TFiltroProspeccao Filtro() const;

    QDateEdit *dtInicio = nullptr;
    QDateEdit *dtFim = nullptr;
    QLineEdit *edtVendedor = nullptr;
    QPushButton *btnVendedor = nullptr;
    QComboBox *cbSolOrcamento = nullptr;
    QComboBox *cbSituacao = nullptr;
    QComboBox *cbReacao = nullptr;

protected:
    void Filtrar() override;
    void showEvent(QShowEvent *event) override;

private:
    std::optional<qint64> m_idVendedor;
};
