// The prospecting list ("Lista de Prospecção") over the shared prospecting dataset: the visits
// of a period, a seller (the operator's own when he may not choose another), a quote request, a
// state and a reaction; rows in the colour of their state, the count on "Mapa", and the map page
// of the listed visits from the add button. Also the prospecting rights of group "Prospecções".
#pragma once

#include "relations/UProspeccao.h"
#include "shell/ui/UlstBase.h"

#include <QColor>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TlstAuxiliar;

// The prospecting screens' extra rights (list, record and report).
void RegistrarDireitosProspeccao();

class TlstProspeccao : public TlstBase
{
    Q_OBJECT
public:
    TlstProspeccao();

    // How the search dialogs are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The text colour of a state (invalid: the grid's own).
    static QColor CorDaSituacao(const QString &status);

    void Filtrar();
    void btnVendedorClick();
    void btnLimparClick();
    void BtnLocalizarClick();
    // The map page of the listed rows (nothing on an empty list).
    void MostrarMapa();
    // The marker lines of the listed rows, in the list's order.
    QStringList Marcadores() const;
    TFiltroProspeccao Filtro() const;

    QDateEdit *dtInicio = nullptr;
    QDateEdit *dtFim = nullptr;
    QComboBox *cbSolOrcamento = nullptr;
    QLineEdit *edtCodVendedor = nullptr;
    QLineEdit *edtVendedor = nullptr;
    QPushButton *btnVendedor = nullptr;
    QComboBox *cbSituacao = nullptr;
    QComboBox *cbReacao = nullptr;
    QPushButton *btnLimpar = nullptr;
    QPushButton *btnMapa = nullptr;

protected:
    void FormShow() override;

private:
    std::optional<qint64> m_idVendedor;
    bool m_mostrado = false;
};
