/*
 * Connects the stock lookup to real windows. Each method builds its dialog as a local object, runs
 * it modally and gives back the choice, or -1 or false when the dialog is not accepted. An owner
 * that is not a widget leaves the dialog without a parent.
 */
#include "stock/ui/UEstoqueDialogos.h"

#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "stock/ui/UfrmTabelaEstoque.h"
#include "stock/ui/UfrmTabelaPreco.h"
#include "stock/uEstoque.h"

#include <QWidget>
#include <memory>

namespace {

class UEstoqueDialogos_Telas : public TEstoqueDialogos
{
public:
    qint32 EscolherEstoque(QObject *owner, TConexao &conexao) override
    {
        TfrmTabelaEstoque frm(qobject_cast<QWidget *>(owner), conexao);
        if (frm.exec() != QDialog::Accepted) {
            return -1;
        }
        return frm.IdAtual();
    }

    qint32 EscolherTabelaPreco(QObject *owner, TConexao &conexao, qint32 atual) override
    {
        TfrmTabelaPreco frm(qobject_cast<QWidget *>(owner), conexao);
        // The current table must be handed over before exec, which returns only once the window
        // has closed.
        frm.fId = atual;
        if (frm.exec() != QDialog::Accepted) {
            return -1;
        }
        return frm.IdAtual();
    }

    bool EscolherProduto(QObject *owner, TConexao &conexao, const TSqlProduto &sql, const QStringList &ocultar,
                         bool emBranco, const std::function<void(const TDataSet &)> &escolhido) override
    {
        TlstAuxiliar dlg(qobject_cast<QWidget *>(owner), conexao);
        dlg.setWindowTitle(QStringLiteral("Lista auxiliar de produtos"));
        dlg.zrqAuxiliar->SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            dlg.zrqAuxiliar->SetParam(it.key(), it.value());
        }
        if (emBranco) {
            dlg.SetEmBranco();
        }
        for (const QString &coluna : ocultar) {
            dlg.SetOcultarCampo(coluna);
        }
        // Even an accepted dialog may have no row to give; escolhido is then not called.
        if (dlg.exec() != QDialog::Accepted || !dlg.zrqAuxiliar->Active() || dlg.zrqAuxiliar->IsEmpty()) {
            return false;
        }
        // Called while the dialog still exists: the callback must copy what it needs and not keep
        // the reference.
        escolhido(*dlg.zrqAuxiliar);
        return true;
    }
};

} // namespace

void InstalarDialogosEstoque()
{
    SetEstoqueDialogos(std::make_unique<UEstoqueDialogos_Telas>());
}
