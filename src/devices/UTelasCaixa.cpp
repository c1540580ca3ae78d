#include "devices/UTelasCaixa.h"

#include "core/UMDI.h"
#include "devices/UControleCaixa.h"
#include "devices/UfrmBatimentoCaixa.h"
#include "devices/UfrmSangria.h"
#include "devices/UfrmVisualizarCaixa.h"

#include <QApplication>

namespace {

QWidget *UTelasCaixa_Pai()
{
    if (QWidget *pai = MDI.FormPai()) {
        return pai->window();
    }
    return QApplication::activeWindow();
}

} // namespace

void RegistrarTelasCaixa()
{
    TTelasCaixa &telas = TControleCaixa::Telas();
    telas.Batimento = [](TBatimentoCaixa &linhas) {
        TfrmBatimentoCaixa form(linhas, *TControleCaixa::GetInstance()->Conexao(), UTelasCaixa_Pai());
        return form.exec() == QDialog::Accepted;
    };
    telas.SangriaFechamento = [](int caixa, Currency valorTotal) {
        TfrmSangria form(*TControleCaixa::GetInstance()->Conexao(), UTelasCaixa_Pai());
        form.Caixa = caixa;
        form.ValorTotal = valorTotal;
        form.fFechamentoCaixa = true;
        return form.exec();
    };
    telas.Visualizar = [](const QStringList &linhas) {
        TfrmVisualizarCaixa form(linhas, UTelasCaixa_Pai());
        form.exec();
    };
}
