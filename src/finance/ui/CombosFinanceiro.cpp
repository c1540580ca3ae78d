#include "finance/ui/CombosFinanceiro.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "finance/ContasContrato.h"
#include "finance/UFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <memory>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QProgressBar>
#include <exception>

TComboBoxEx2 *CombosFinanceiro_Combo(QFormLayout *form, const char *nome, const QString &rotulo)
{
    auto *combo = new TComboBoxEx2(form->parentWidget());
    combo->setObjectName(QLatin1String(nome));
    form->addRow(rotulo, combo);
    return combo;
}

void CombosFinanceiro_Itens(TComboBoxEx2 *combo, const QStringList &itens)
{
    combo->SetItems(itens);
    combo->setCurrentIndex(-1);
}

QString CombosFinanceiro_Codigo(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0) {
        return QString();
    }
    return BracketCode(combo->currentText()).trimmed();
}

QStringList CombosFinanceiro_Caixas()
{
    QStringList caixas = GetListaCaixas(IdOperadorLogado);
    if (caixas.size() > 1) {
        caixas.removeFirst();
    }
    return caixas;
}

void CombosFinanceiro_CarregarContrato(TComboBoxEx2 *competencia, TComboBoxEx2 *planoContas, TComboBoxEx2 *tipoPg)
{
    competencia->SetItems(ListaCompetencias(QDate::currentDate()));
    competencia->setCurrentIndex(2);
    CombosFinanceiro_Itens(planoContas, GetListaContasCaixa(QStringLiteral("C"), 2));
    CombosFinanceiro_Itens(tipoPg, GetListaTipoPg());
}

bool CombosFinanceiro_EscolhasContrato(const QString &titulo, const QComboBox *planoContas, const QComboBox *tipoPg)
{
    QString erro;
    if (IdOperadorLogado.isEmpty()) {
        erro = QStringLiteral("Não Existe nenhum Operador Cadastrado!");
    } else if (planoContas->currentIndex() < 0) {
        erro = QStringLiteral("Selecione um Plano de Contas do Caixa!");
    } else if (tipoPg->currentIndex() < 0) {
        erro = QStringLiteral("Selecione um Tipo de Pagamento!");
    }
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, titulo, MsgFlags::Error);
    }
    return erro.isEmpty();
}

std::function<void(int atual, int total)> CombosFinanceiro_Progresso(QProgressBar *barra)
{
    return [barra](int atual, int total) {
        barra->setMaximum(total);
        barra->setValue(atual);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

bool CombosFinanceiro_Transacao(const QString &titulo, const std::function<void()> &job)
{
    QString erro;
    std::unique_ptr<TUnidadeTrabalho> unidade;
    try {
        if (!DM1 || !DM1->ZConnection) {
            throw Exception(QStringLiteral("O módulo de dados não foi criado."));
        }
        unidade = std::make_unique<TUnidadeTrabalho>(*DM1->ZConnection);
        job();
        unidade->Confirmar();
        return true;
    } catch (const Exception &e) {
        erro = e.message();
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    try {
        if (unidade) {
            unidade->Desfazer();
        }
    } catch (const Exception &e) {
        erro += QStringLiteral("\r\n") + e.message();
    }
    ShowMessageBox(erro, titulo, MsgFlags::Error);
    return false;
}
