#include "registries/ui/UClassificacao.h"

#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"

#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

QList<TColunaCatalogo> UClassificacao_Colunas()
{
    return {{QStringLiteral("idClassificacao"), QStringLiteral("ID")},
            {QStringLiteral("descricao"), QStringLiteral("Classificação")}};
}

TDataSet *UClassificacao_Query()
{
    return DM1 ? DM1->zqClassificacao : nullptr;
}

constexpr int UClassificacao_Preto = 0;
constexpr int UClassificacao_Branco = 16777215;

// The rows in their classification's text colour, on the grid's zebra background.
class UClassificacao_Delegate : public QStyledItemDelegate
{
public:
    UClassificacao_Delegate(TlstClassificacao *lista, TDBGridEx *grade, QAbstractItemDelegate *anterior)
        : QStyledItemDelegate(grade), m_lista(lista), m_grade(grade), m_anterior(anterior)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor cor = m_lista->CorDaLinha(index.row());
        if (!cor.isValid() || (option.state & QStyle::State_Selected)) {
            m_anterior->paint(painter, option, index);
            return;
        }
        painter->save();
        const bool impar = index.row() % 2 == 0;
        painter->fillRect(option.rect, impar ? m_grade->CorZebrado() : m_grade->palette().color(QPalette::Base));
        painter->setPen(cor);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        painter->restore();
    }

private:
    TlstClassificacao *m_lista;
    TDBGridEx *m_grade;
    QAbstractItemDelegate *m_anterior;
};

} // namespace

TlstClassificacao::TlstClassificacao()
    : TlstCatalogo(QStringLiteral("Classificações"), UClassificacao_Query(), QStringLiteral("classificacao"),
                   QStringLiteral("idClassificacao"), UClassificacao_Colunas())
{
    Ficha = TFormClass::Of<TfchClassificacao>();
    cxGrid1->setItemDelegate(new UClassificacao_Delegate(this, cxGrid1, cxGrid1->itemDelegate()));
}

QColor TlstClassificacao::CorDaLinha(int row) const
{
    const TDataSet *q = ZQMestre();
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) {
        return {};
    }
    const TField *id = q->FindField(QStringLiteral("idClassificacao"));
    const TField *cor = q->FindField(QStringLiteral("corLetra"));
    if (!id || !cor) {
        return {};
    }
    const QVariant chave = q->RowValue(row, id);
    const QVariant valor = q->RowValue(row, cor);
    if (chave.isNull() || chave.toString().isEmpty() || valor.isNull() || valor.toString().isEmpty()) {
        return {};
    }
    return CorDeColorRef(valor.toInt());
}

TfchClassificacao::TfchClassificacao()
    : TfchCatalogo(QStringLiteral("Ficha de Classificações"), UClassificacao_Query(), QStringLiteral("idClassificacao"))
{
    RotularCampos(ZQMestre(), UClassificacao_Colunas());
    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Nome"), QStringLiteral("descricao"), 2);
    lblTeste = new QLabel(QStringLiteral("Teste de Cor"), Campos);
    lblTeste->setObjectName(QStringLiteral("lblTeste"));
    lblTeste->setAutoFillBackground(true);
    lblTeste->setAlignment(Qt::AlignCenter);
    AddCampo(QString(), lblTeste, 2);
    auto *fonte = new QPushButton(QStringLiteral("Cor da Fonte"), Campos);
    fonte->setObjectName(QStringLiteral("BtnCorFonte"));
    connect(fonte, &QPushButton::clicked, this, &TfchClassificacao::BtnCorFonteClick);
    AddCampo(QString(), fonte);
    auto *realce = new QPushButton(QStringLiteral("Cor do Realce"), Campos);
    realce->setObjectName(QStringLiteral("BtnCorRealce"));
    connect(realce, &QPushButton::clicked, this, &TfchClassificacao::BtnCorRealceClick);
    AddCampo(QString(), realce);
    realce->setVisible(false);

    const QString letra = Valor(QStringLiteral("corLetra"));
    const QString realceSalvo = Valor(QStringLiteral("corRealce"));
    m_corLetra = CorDeColorRef(letra.isEmpty() ? UClassificacao_Preto : letra.toInt());
    m_corRealce = CorDeColorRef(realceSalvo.isEmpty() ? UClassificacao_Branco : realceSalvo.toInt());
    mostrarCores();
}

void TfchClassificacao::mostrarCores()
{
    QPalette p = lblTeste->palette();
    p.setColor(QPalette::WindowText, m_corLetra);
    p.setColor(QPalette::Window, m_corRealce);
    lblTeste->setPalette(p);
}

void TfchClassificacao::BtnCorFonteClick()
{
    const QColor c = EscolherCor ? EscolherCor(m_corLetra, this) : QColorDialog::getColor(m_corLetra, this);
    if (c.isValid()) {
        m_corLetra = c;
        mostrarCores();
    }
}

void TfchClassificacao::BtnCorRealceClick()
{
    const QColor c = EscolherCor ? EscolherCor(m_corRealce, this) : QColorDialog::getColor(m_corRealce, this);
    if (c.isValid()) {
        m_corRealce = c;
        mostrarCores();
    }
}

bool TfchClassificacao::Validar()
{
    // Only an empty name is refused: blanks are a name as typed (the edit leaves them out of
    // the field, so they are taken from the control).
    auto *nome = findChild<TDBEditEx *>(QStringLiteral("edtDescricao"));
    if (Valor(QStringLiteral("descricao")).isEmpty() && nome && !nome->text().isEmpty()) {
        ZQMestre()->FieldByName(QStringLiteral("descricao"))->SetAsString(nome->text());
    }
    if (Valor(QStringLiteral("descricao")).isEmpty()) {
        return Recusar(QStringLiteral("Informe a descrição da classificação."),
                       findChild<QWidget *>(QStringLiteral("edtDescricao")));
    }
    ZQMestre()->FieldByName(QStringLiteral("corLetra"))->SetAsInteger(ColorRefDeCor(m_corLetra));
    ZQMestre()->FieldByName(QStringLiteral("corRealce"))->SetAsInteger(ColorRefDeCor(m_corRealce));
    return true;
}
