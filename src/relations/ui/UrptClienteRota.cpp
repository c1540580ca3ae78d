/*
 * Prints the customers of one route as a landscape visiting sheet. The constructor sets the base
 * query, the route box and the columns; BtnPrintClick insists on a route before the base class
 * goes on, and Filtrar adds the route condition and the order to the query.
 */
#include "relations/ui/UrptClienteRota.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "relations/URota.h"
#include "shell/ui/UBaseForm.h"

#include <QComboBox>
#include <QSqlQuery>

// WHERE (1=1) is there so that Filtrar can append its condition starting with AND. COALESCE keeps
// a missing part from making the whole CONCAT null: without a city, "SP" still prints as ", SP".
TrptClienteRota::TrptClienteRota(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT CONCAT(p.idPessoa, ' - ', p.razaoSocial) AS cliente, p.cpfCnpj, p.tel, p.cel,"),
                    QStringLiteral("  CONCAT(COALESCE(c.cidade, ''), ', ', COALESCE(c.uf, '')) AS cidade, p.bairro,"),
                    QStringLiteral("  CONCAT(COALESCE(p.logradouro, ''), ', ', COALESCE(p.numero, '')) AS endereco,"),
                    QStringLiteral("  p.complemento, '_____/_____/______  ____:____' AS visita"),
                    QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
                    QStringLiteral("WHERE (1=1)")},
                   parent)
{
    setWindowTitle(QStringLiteral("Clientes por rota"));
    QuickRep.Titulo = QStringLiteral("Clientes por Rota (Venda)");
    QuickRep.Paisagem = true;
    cbRota = AddFiltro(QStringLiteral("Rota"), new QComboBox(this));
    cbRota->setObjectName(QStringLiteral("cbRota"));
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idRota, nome FROM rotas ORDER BY idRota"))) {
            while (q.next()) {
                // The id is stored twice: as item data for findData below, and in the text, such
                // as "[3] Centro", from which the key is read when printing.
                cbRota->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()), q.value(0));
            }
        }
    }
    // Adding the first item selects it, so the choice is cleared here. If the list's route is not
    // found, findData returns -1 and the box stays empty.
    cbRota->setCurrentIndex(-1);
    // The route under the list's cursor, when the list is open.
    if (DM1 && DM1->zqRotas && DM1->zqRotas->Active() && !DM1->zqRotas->IsEmpty()) {
        cbRota->setCurrentIndex(cbRota->findData(DM1->zqRotas->FieldByName(QStringLiteral("idRota"))->AsInteger()));
    }
    QuickRep.AddColumn(QStringLiteral("Cliente"), 45, QStringLiteral("cliente"));
    QuickRep.AddColumn(QStringLiteral("CPF/CNPJ"), 28, QStringLiteral("cpfCnpj"));
    QuickRep.AddColumn(QStringLiteral("Fone"), 22, QStringLiteral("tel"));
    QuickRep.AddColumn(QStringLiteral("Celular"), 22, QStringLiteral("cel"));
    QuickRep.AddColumn(QStringLiteral("Cidade"), 30, QStringLiteral("cidade"));
    QuickRep.AddColumn(QStringLiteral("Bairro"), 22, QStringLiteral("bairro"));
    QuickRep.AddColumn(QStringLiteral("Endereço"), 35, QStringLiteral("endereco"));
    QuickRep.AddColumn(QStringLiteral("Complemento"), 22, QStringLiteral("complemento"));
    QuickRep.AddColumn(QStringLiteral("Visita"), 40, QStringLiteral("visita"));
}

void TrptClienteRota::BtnPrintClick()
{
    // A key of zero or less counts as no route chosen, and nothing is printed.
    if (TRota::ChaveDoTexto(cbRota->currentText()) <= 0) {
        ShowMessageBox(QStringLiteral("Selecione uma rota"), windowTitle(), MsgFlags::Information);
        cbRota->setFocus(Qt::OtherFocusReason);
        return;
    }
    TrptFiltrado::BtnPrintClick();
}

void TrptClienteRota::Filtrar()
{
    AddSQL(QStringLiteral("  AND p.idRota = :idRota"), QStringLiteral("idRota"), TRota::ChaveDoTexto(cbRota->currentText()));
    // Has to be added last, since SQL allows no condition after ORDER BY.
    AddSQL(QStringLiteral("ORDER BY p.ordem"));
    QuickRep.Filtro = QStringLiteral("Rota: ") + cbRota->currentText();
}
