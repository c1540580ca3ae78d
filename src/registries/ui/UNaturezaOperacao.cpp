#include "registries/ui/UNaturezaOperacao.h"

#include "core/ui/DBRadioGroupEx.h"
#include "core/UFieldBinding.h"
#include "database/UDM1.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QList<TColunaCatalogo> UNaturezaOperacao_Colunas()
{
    return {{QStringLiteral("idNatOp"), QStringLiteral("ID")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")},
            {QStringLiteral("tipo"), QStringLiteral("Tipo")}};
}

TDataSet *UNaturezaOperacao_Query()
{
    return DM1 ? DM1->zqNatOp : nullptr;
}

TDBRadioGroupEx *UNaturezaOperacao_Opcoes(QWidget *pai, TDataSet *query, const char *nome, const char *campo,
                                          std::initializer_list<std::pair<const char *, const char *>> itens)
{
    auto *g = new TDBRadioGroupEx(pai);
    g->setObjectName(QString::fromLatin1(nome));
    for (const auto &i : itens) {
        g->AddItem(QString::fromUtf8(i.first), QString::fromLatin1(i.second));
    }
    g->SetField(DataSetFieldBinding(query, QString::fromLatin1(campo)));
    return g;
}

} // namespace

TlstNaturezaOperacao::TlstNaturezaOperacao()
    : TlstCatalogo(QStringLiteral("Lista de Natureza Operação"), UNaturezaOperacao_Query(), QStringLiteral("nat_op"),
                   QStringLiteral("idNatOp"), UNaturezaOperacao_Colunas())
{
    Ficha = TFormClass::Of<TfchNaturezaOperacao>();
}

TfchNaturezaOperacao::TfchNaturezaOperacao()
    : TfchCatalogo(QStringLiteral("Ficha de Natureza de Operação"), UNaturezaOperacao_Query(),
                   QStringLiteral("idNatOp"))
{
    TDataSet *q = ZQMestre();
    RotularCampos(q, UNaturezaOperacao_Colunas());
    // The insert writes every column: a new nature starts with the table's defaults.
    Padrao(QStringLiteral("alteraProduto"), QStringLiteral("S"));
    Padrao(QStringLiteral("transferencia"), QStringLiteral("N"));

    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 4);
    AddCampo(QStringLiteral("Tipo Movimentação"),
             UNaturezaOperacao_Opcoes(Campos, q, "rgTipo", "tipo", {{"Entrada", "E"}, {"Saída", "S"}}));
    AddCampo(QStringLiteral("Alterar Produtos?"),
             UNaturezaOperacao_Opcoes(Campos, q, "rgAlteraProduto", "alteraProduto", {{"Sim", "S"}, {"Não", "N"}}));
    AddCampo(QStringLiteral("Transferência"),
             UNaturezaOperacao_Opcoes(Campos, q, "rgTransferencia", "transferencia", {{"Sim", "S"}, {"Não", "N"}}));

    auto *obs = new QWidget(Campos);
    auto *h = new QHBoxLayout(obs);
    h->setContentsMargins(0, 0, 0, 0);
    auto *colCampos = new QVBoxLayout;
    colCampos->addWidget(new QLabel(QStringLiteral("Campos"), obs));
    lstCampos = new QListWidget(obs);
    lstCampos->setObjectName(QStringLiteral("lstCampos"));
    lstCampos->addItems(CamposObservacaoNatOp);
    lstCampos->setFixedWidth(140);
    colCampos->addWidget(lstCampos);
    auto *colObs = new QVBoxLayout;
    colObs->addWidget(new QLabel(QStringLiteral("Observação"), obs));
    memObs = new QPlainTextEdit(obs);
    memObs->setObjectName(QStringLiteral("memObs"));
    // Lines are the text's own lines, as the remembered caret counts them.
    memObs->setLineWrapMode(QPlainTextEdit::NoWrap);
    colObs->addWidget(memObs);
    h->addLayout(colCampos);
    h->addLayout(colObs, 1);
    AddCampo(QString(), obs, 4);

    memObs->installEventFilter(this);
    connect(lstCampos, &QListWidget::itemDoubleClicked, this, &TfchNaturezaOperacao::lstCamposDblClick);
    connect(memObs, &QPlainTextEdit::textChanged, this, &TfchNaturezaOperacao::gravarObs);
    m_obs.Attach(DataSetFieldBinding(q, QStringLiteral("obs")), [this] { mostrarObs(); });
    mostrarObs();
}

void TfchNaturezaOperacao::mostrarObs()
{
    if (m_gravandoObs || !m_obs) {
        return;
    }
    const QString texto = m_obs->value().toString();
    if (memObs->toPlainText() != texto) {
        m_gravandoObs = true;
        memObs->setPlainText(texto);
        m_gravandoObs = false;
    }
    memObs->setReadOnly(m_obs->isReadOnly());
}

void TfchNaturezaOperacao::gravarObs()
{
    if (m_gravandoObs || !m_obs || !m_obs->isEditing() || m_obs->isReadOnly()) {
        return;
    }
    m_gravandoObs = true;
    try {
        m_obs->setValue(memObs->toPlainText());
    } catch (...) {
        // A field that refuses the text keeps its value; the memo shows it again below.
    }
    m_gravandoObs = false;
}

bool TfchNaturezaOperacao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memObs && event->type() == QEvent::FocusOut) {
        const QTextCursor c = memObs->textCursor();
        Linha = c.blockNumber();
        Coluna = c.positionInBlock();
    }
    return TfchCatalogo::eventFilter(watched, event);
}

void TfchNaturezaOperacao::InserirCampo(const QString &texto)
{
    QTextDocument *doc = memObs->document();
    QTextBlock bloco = doc->findBlockByNumber(Linha);
    int posicao = 0;
    if (!bloco.isValid() || Linha < 0) {
        posicao = doc->lastBlock().position() + doc->lastBlock().length() - 1;
    } else {
        posicao = bloco.position() + qBound(0, Coluna, bloco.length() - 1);
    }
    QTextCursor c(doc);
    c.setPosition(posicao);
    c.insertText(texto);
}

void TfchNaturezaOperacao::lstCamposDblClick(QListWidgetItem *item)
{
    if (item) {
        InserirCampo(item->text());
    }
}
