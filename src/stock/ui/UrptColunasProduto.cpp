/*
 * Builds the filter panel that a product report with a variable set of columns derives from, and
 * turns its state into the values such a report needs. The constructor fills the group, status and
 * column lists, from the database where a connection exists, and ticks the first columns. Choosing
 * a product stores its key in `m_idProduto`, which `Filtro` passes on and which decides the
 * wording of `LinhaFiltro`. `Marcados` reads the ticks straight from the list, so no second copy
 * of the selection has to be kept in step.
 */
#include "stock/ui/UrptColunasProduto.h"

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/RadioGroupEx.h"
#include "shell/ui/UBaseForm.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TrptColunasProduto::TrptColunasProduto(const QString &rotuloLista, const QString &nomeLista, const QString &sqlLista,
                                       const QString &limite, const QString &todos, QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    TConexao *c = zqMestre->Connection();
    cbGrupoProduto = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(PanelForm));
    cbGrupoProduto->setObjectName(QStringLiteral("cbGrupoProduto"));
    QStringList grupos{QStringLiteral("- Todos")};
    if (c) {
        grupos << ItensCodificados(*c, QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY "
                                                      "descricao"));
    }
    cbGrupoProduto->SetItems(grupos);
    cbGrupoProduto->SetItemIndex(0);

    rgStatus = AddFiltro(QStringLiteral("Situação"), new TRadioGroupEx(PanelForm));
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->AddItem(QStringLiteral("[A] Ativo"), QStringLiteral("A"));
    rgStatus->AddItem(QStringLiteral("[I] Inativo"), QStringLiteral("I"));
    rgStatus->AddItem(QStringLiteral("Todos"), QString());
    rgStatus->SetItemIndex(2);

    Lista = AddFiltro(rotuloLista, new TCheckListBoxEx(PanelForm));
    Lista->setObjectName(nomeLista);
    if (c) {
        Lista->SetItems(ItensCodificados(*c, sqlLista));
    }
    // Ticks from the top until the limit or the end of the list, so a shorter list is ticked
    // whole. This runs before the signal below is connected, so these first ticks don't reach the
    // handler.
    for (int n = 0; n < Lista->count() && n < MaxColunasRelatorio; ++n) {
        Lista->SetChecked(n, true);
    }
    connect(Lista, &QListWidget::itemChanged, this, [this, limite](QListWidgetItem *item) {
        if (DesfazerMarcaAlemDoLimite(Lista, Lista->row(item), MaxColunasRelatorio)) {
            ShowMessageBox(QStringLiteral("Só é possível selecionar ") + QString::number(MaxColunasRelatorio) + limite,
                           windowTitle(), MsgFlags::Information);
        }
    });

    edtProdutos = new QLineEdit(todos, PanelForm);
    edtProdutos->setObjectName(QStringLiteral("edtProdutos"));
    edtProdutos->setReadOnly(true);
    btnProdutos = new QPushButton(QStringLiteral(". . ."), PanelForm);
    btnProdutos->setObjectName(QStringLiteral("btnProdutos"));
    AddFiltro(QStringLiteral("Produtos"), CampoComBotao(PanelForm, edtProdutos, btnProdutos));
    connect(btnProdutos, &QPushButton::clicked, this, [this] { btnProdutosClick(); });
}

void TrptColunasProduto::btnProdutosClick()
{
    GuardHandler(this, "btnProdutosClick", [this] {
        TEscolhaBusca e;
        // A cancelled search leaves the product, its text and the two other filters as they were.
        if (!zqMestre->Connection() || !BuscarProdutoRelatorio(this, *zqMestre->Connection(), false, e)) {
            return;
        }
        m_idProduto = e.Id;
        edtProdutos->setText(e.Texto);
        // A chosen product replaces the group and the status for the rest of the screen's life.
        cbGrupoProduto->setEnabled(false);
        rgStatus->setEnabled(false);
    });
}

QList<qint32> TrptColunasProduto::Marcados() const
{
    // The keys come out in list order, whatever order the user ticked them in.
    QList<qint32> marcados;
    for (int n = 0; n < Lista->count(); ++n) {
        if (Lista->Checked(n)) {
            marcados << qint32(ChaveCodificada(Lista->item(n)->text()));
        }
    }
    return marcados;
}

TFiltroProdutos TrptColunasProduto::Filtro() const
{
    TFiltroProdutos f;
    f.IdProduto = m_idProduto;
    // Index 0, and -1 when nothing is selected, both give group 0.
    f.IdGrupo = cbGrupoProduto->currentIndex() > 0 ? qint32(ChaveCodificada(cbGrupoProduto->currentText())) : 0;
    f.Status = rgStatus->IndexByValue().toString();
    return f;
}

QString TrptColunasProduto::LinhaFiltro() const
{
    return m_idProduto > 0 ? QStringLiteral("Produto: ") + edtProdutos->text()
                           : QStringLiteral("Grupo: ") + cbGrupoProduto->currentText() + QStringLiteral("; Status: ") +
                                 rgStatus->GetItems().value(rgStatus->ItemIndex());
}
