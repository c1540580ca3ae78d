/*
 * Offers bulk changes to the price table named by FID, for one product group or for all products.
 * The caller sets FID and FDescricao before showing the dialog. Each change button leads to
 * executar, which checks FID, opens a unit of work, runs the operation and confirms it. The
 * operations build a TAjusteTabelaPrecos from the connection, FID and grupo(), and that class does
 * the actual work. Four of them ask for a Yes first, while the import relies on the choice made in
 * its search window.
 */
#include "stock/ui/UfrmGerencialTabelaPrecos.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/ui/UBaseForm.h"
#include "stock/AjusteTabelaPrecos.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The button belongs to `pai`, which deletes it; callers keep a plain pointer.
QPushButton *UfrmGerencialTabelaPrecos_Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

TfrmGerencialTabelaPrecos::TfrmGerencialTabelaPrecos(QWidget *parent, TConexao &conexao)
    : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmGerencialTabelaPrecos"));
    setWindowTitle(QStringLiteral("Ajuste por tabela de preços"));
    auto *layout = new QVBoxLayout(this);
    lGrupo = new QLabel(this);
    lGrupo->setObjectName(QStringLiteral("lGrupo"));
    layout->addWidget(lGrupo);
    cbGrupo = new TComboBoxEx2(this);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->SetAutoDrop(false);
    layout->addWidget(cbGrupo);

    const QString dica = QStringLiteral("Valor de venda informado no cadastro do produto");
    btnGerarParaProdutos = UfrmGerencialTabelaPrecos_Botao(
        this, "btnGerarParaProdutos", QStringLiteral("Gerar para todos os produtos do \r grupo selecionado"));
    btnValorPadrao = UfrmGerencialTabelaPrecos_Botao(this, "btnValorPadrao", QStringLiteral("Usar valor padrão"));
    btnImportarValor =
        UfrmGerencialTabelaPrecos_Botao(this, "btnImportarValor", QStringLiteral("Importar valor de outra tabela"));
    for (QPushButton *b : {btnGerarParaProdutos, btnValorPadrao, btnImportarValor}) {
        b->setToolTip(dica);
        layout->addWidget(b);
    }
    auto *grade = new QGridLayout;
    edtValorVenda = new TEditEx(this);
    edtValorVenda->setObjectName(QStringLiteral("edtValorVenda"));
    btnValorVenda = UfrmGerencialTabelaPrecos_Botao(this, "btnValorVenda", QStringLiteral("Aplicar"));
    edtQtde = new TEditEx(this);
    edtQtde->setObjectName(QStringLiteral("edtQtde"));
    BitBtn1 = UfrmGerencialTabelaPrecos_Botao(this, "BitBtn1", QStringLiteral("Aplicar"));
    grade->addWidget(new QLabel(QStringLiteral("% Valor Venda"), this), 0, 0);
    grade->addWidget(edtValorVenda, 1, 0);
    grade->addWidget(btnValorVenda, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Qtde. mínima"), this), 2, 0);
    grade->addWidget(edtQtde, 3, 0);
    grade->addWidget(BitBtn1, 3, 1);
    layout->addLayout(grade);
    btnSair = UfrmGerencialTabelaPrecos_Botao(this, "btnSair", QStringLiteral("Sair"));
    layout->addWidget(btnSair);
    // Both boxes send their key presses through eventFilter, which decides which characters may be
    // typed.
    edtValorVenda->installEventFilter(this);
    edtQtde->installEventFilter(this);

    connect(btnGerarParaProdutos, &QPushButton::clicked, this, &TfrmGerencialTabelaPrecos::btnGerarParaProdutosClick);
    connect(btnValorPadrao, &QPushButton::clicked, this, &TfrmGerencialTabelaPrecos::btnValorPadraoClick);
    connect(btnImportarValor, &QPushButton::clicked, this, &TfrmGerencialTabelaPrecos::btnImportarValorClick);
    connect(btnValorVenda, &QPushButton::clicked, this, &TfrmGerencialTabelaPrecos::btnValorVendaClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGerencialTabelaPrecos::BitBtn1Click);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    // The groups are read while the dialog is being built, so the read is guarded: a failed query
    // is reported and does not escape from the constructor.
    GuardHandler(this, "FormCreate", [this] {
        cbGrupo->SetItems(ListFromQuery(
            m_conexao.Db(), QStringLiteral("SELECT * FROM grupo_produtos ORDER BY descricao"),
            QStringLiteral("idGrupoProduto"), false, QStringLiteral("Todos"), QStringLiteral("descricao")));
        cbGrupo->setCurrentIndex(0);
    });
}

void TfrmGerencialTabelaPrecos::showEvent(QShowEvent *event)
{
    // Set here and not in the constructor, because FID and FDescricao are filled in after
    // construction. With "3" and "Varejo" the label reads "3 - Varejo".
    lGrupo->setText(FID + QStringLiteral(" - ") + FDescricao);
    QDialog::showEvent(event);
}

bool TfrmGerencialTabelaPrecos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtValorVenda || watched == edtQtde)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Backspace is tested by key because it can carry a text of its own and would otherwise be
        // swallowed below.
        if (k->key() == Qt::Key_Backspace || k->text().isEmpty() || k->modifiers() & Qt::ControlModifier) {
            return false; // backspace, and keys that type nothing (arrows, Tab)
        }
        const QString t = k->text().toUpper();
        // The percentage may be negative and have decimals, so "-5,5" can be typed there; in the
        // quantity box the minus and the comma are dropped.
        const QString aceitos =
            watched == edtValorVenda ? QStringLiteral("0123456789,-") : QStringLiteral("0123456789");
        // True swallows the key. One accepted character passes, and a key that types several at
        // once is refused.
        return !(t.size() == 1 && aceitos.contains(t));
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<qint64> TfrmGerencialTabelaPrecos::grupo() const
{
    if (cbGrupo->currentIndex() <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 g = cbGrupo->GetCode().toLongLong(&ok);
    // Throws instead of returning an empty value, since empty means every group and a bad code
    // would then widen the change to the whole table.
    if (!ok) {
        throw Exception(QStringLiteral("Grupo de produtos inválido."));
    }
    return g;
}

bool TfrmGerencialTabelaPrecos::confirmar(const QString &pergunta)
{
    // Any answer other than Yes, such as closing the box, counts as a refusal.
    return ShowMessageBox(pergunta, windowTitle(), MsgFlags::Question) == MsgResult::Yes;
}

void TfrmGerencialTabelaPrecos::executar(const char *handler, const std::function<void()> &operacao)
{
    GuardHandler(this, handler, [this, &operacao] {
        bool ok = false;
        // Only the check matters here. The operations convert FID again without testing it, so
        // they must be run through executar.
        FID.toLongLong(&ok);
        if (!ok) {
            throw Exception(QStringLiteral("Tabela de preços não informada."));
        }
        // Only what this operation wrote is undone when it fails (the unit's destructor).
        TUnidadeTrabalho unidade(m_conexao);
        operacao();
        // Reached only when the operation returned normally; after an exception the unit is
        // destroyed unconfirmed.
        unidade.Confirmar();
    });
}

// The question comes before executar, so a refusal opens no unit of work. grupo() is evaluated
// inside the operation, so its exception is shown by the guard before GerarParaProdutos starts.
void TfrmGerencialTabelaPrecos::btnGerarParaProdutosClick()
{
    if (!confirmar(QStringLiteral("Esta opção irá gerar esta tabela de preços para todos os produtos.\r\rDeseja "
                                  "continuar?"))) {
        return;
    }
    executar("btnGerarParaProdutosClick",
             [this] { TAjusteTabelaPrecos(m_conexao, FID.toLongLong(), grupo()).GerarParaProdutos(); });
}

void TfrmGerencialTabelaPrecos::btnValorPadraoClick()
{
    if (!confirmar(QStringLiteral("Esta opção irá alterar o valor de venda da tabela para o valor do cadastro de "
                                  "produtos..\r\rDeseja continuar?"))) {
        return;
    }
    executar("btnValorPadraoClick",
             [this] { TAjusteTabelaPrecos(m_conexao, FID.toLongLong(), grupo()).UsarValorPadrao(); });
}

void TfrmGerencialTabelaPrecos::btnImportarValorClick()
{
    executar("btnImportarValorClick", [this] {
        // The search window lives on the stack inside the operation, so the unit of work stays
        // open while the user chooses, and the chosen field must be read before the lambda ends.
        TlstAuxiliar busca(this, m_conexao);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Tabela de Preços"));
        busca.zrqAuxiliar->SetSQL(TAjusteTabelaPrecos::SQLBuscaTabelas(FID.toLongLong()));
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // Cancelled, never opened or without rows: the operation returns early, and executar then
        // confirms a unit in which nothing was imported.
        if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        // Takes the ID of the row the query stands on; a missing or null ID ends the import
        // without a change.
        const TField *id = busca.zrqAuxiliar->FindField(QStringLiteral("ID"));
        if (!id || id->IsNull()) {
            return;
        }
        TAjusteTabelaPrecos(m_conexao, FID.toLongLong(), grupo()).ImportarValor(id->AsInt64());
    });
}

void TfrmGerencialTabelaPrecos::btnValorVendaClick()
{
    if (!confirmar(QStringLiteral("Esta opção irá alterar o valor de venda.\r\rDeseja continuar?"))) {
        return;
    }
    // The text is converted by FatorPercentual inside the operation, so an exception from the
    // conversion is also shown by the guard and leaves the table unchanged.
    executar("btnValorVendaClick", [this] {
        TAjusteTabelaPrecos(m_conexao, FID.toLongLong(), grupo())
            .AplicarPercentual(TAjusteTabelaPrecos::FatorPercentual(edtValorVenda->text()));
    });
}

void TfrmGerencialTabelaPrecos::BitBtn1Click()
{
    if (!confirmar(QStringLiteral("Esta opção irá alterar a quantidade mínima de venda.\r\rDeseja continuar?"))) {
        return;
    }
    // The text goes on as typed: DefinirQtdeMinima receives a string, and no number is checked
    // here.
    executar("BitBtn1Click",
             [this] { TAjusteTabelaPrecos(m_conexao, FID.toLongLong(), grupo()).DefinirQtdeMinima(edtQtde->text()); });
}
