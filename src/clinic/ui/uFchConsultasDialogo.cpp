#include "clinic/ui/uFchConsultasDialogo.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/Dto.Produtos.h"
#include "shell/ui/UBaseForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

namespace {

// Refuses a text whose whole part is beyond what an unsigned 16-bit column holds; anything else
// is left to the numeric box's own key rules.
class ConsultasDialogo_Limite16 : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        bool ok = false;
        const double v = EditEx_ParseNumber(input, &ok);
        if (ok && std::trunc(std::fabs(v)) > 65535.0) {
            return Invalid;
        }
        return ok || input.trimmed().isEmpty() ? Acceptable : Intermediate;
    }
};

} // namespace

QString ConsultasDialogo_Codificado(const QString &aCodigo, const QString &aTexto)
{
    return QLatin1Char('[') + aCodigo + QStringLiteral("] ") + aTexto;
}

qint64 ConsultasDialogo_Codigo(const QString &aTexto)
{
    const QVariant c = CodeFromBracketText(aTexto);
    if (c.typeId() != QMetaType::QString) {
        return c.toLongLong();
    }
    return c.toString().trimmed().toLongLong();
}

TfchConsultasDialogo::TfchConsultasDialogo(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setWindowTitle(caption);
    // A dialog frame without the frame's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    fConector = ConexaoCompartilhada();
    m_linhas = new QVBoxLayout(this);
}

QHBoxLayout *TfchConsultasDialogo::Linha()
{
    auto *h = new QHBoxLayout;
    m_linhas->addLayout(h);
    return h;
}

QWidget *TfchConsultasDialogo::Item(QHBoxLayout *aLinha, const QString &aNome, const QString &aTitulo,
                                    QWidget *aControle)
{
    auto *w = new QWidget(this);
    w->setObjectName(aNome);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(aTitulo, w));
    aControle->setParent(w);
    v->addWidget(aControle);
    aLinha->addWidget(w);
    return w;
}

void TfchConsultasDialogo::Concluir()
{
    auto *h = Linha();
    h->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    // Enter belongs to the search boxes, never to a default button.
    for (QPushButton *b : {BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        h->addWidget(b);
    }
    connect(BtnCancel, &QPushButton::clicked, this, &TfchConsultasDialogo::reject);
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
    }
}

void TfchConsultasDialogo::LigarBusca(TButtonEditEx *aEdit, const char *aHandler, std::function<void()> aBusca)
{
    auto protegida = [this, aHandler, aBusca] { Proteger(aHandler, aBusca); };
    connect(aEdit, &TButtonEditEx::ButtonClick, this, protegida);
    m_buscas.insert(aEdit, protegida);
}

void TfchConsultasDialogo::LimitarA16Bits(TEditNumericEx *aEdit)
{
    aEdit->setValidator(new ConsultasDialogo_Limite16(aEdit));
}

bool TfchConsultasDialogo::Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar,
                                     const std::function<void(TDataSet &)> &aEscolha)
{
    return fConector && ConsultasDialogo_Pesquisar(this, *fConector, ExecutarBusca, aTitulo, aSql, aOcultar, aEscolha);
}

void TfchConsultasDialogo::Proteger(const char *aHandler, const std::function<void()> &aCorpo)
{
    GuardHandler(this, aHandler, aCorpo);
}

void TfchConsultasDialogo::reject()
{
    done(ResultadoCancel);
}

bool TfchConsultasDialogo::TeclaVista(QObject *watched, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (BtnCancel) {
            BtnCancel->click();
        }
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const auto b = m_buscas.constFind(watched);
        if (b != m_buscas.constEnd()) {
            b.value()();
            return true;
        }
    }
    return false;
}

bool TfchConsultasDialogo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && TeclaVista(watched, static_cast<QKeyEvent *>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfchConsultasDialogo::keyPressEvent(QKeyEvent *event)
{
    if (TeclaVista(this, event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

BloSinaisVitais::TSinaisMedidos ConsultasDialogo_Sinais(const TCaixasSinais &aCaixas)
{
    BloSinaisVitais::TSinaisMedidos s;
    s.Peso = aCaixas[0]->Value();
    s.Temp = aCaixas[1]->Value();
    s.FC = aCaixas[2]->Value();
    s.PressaoSis = aCaixas[3]->Value();
    s.PressaoDia = aCaixas[4]->Value();
    return s;
}

TEditNumericEx *ConsultasDialogo_CaixaSinal(BloSinaisVitais::TSinal aSinal, const TCaixasSinais &aCaixas)
{
    switch (aSinal) {
    case BloSinaisVitais::TSinal::Temp:
        return aCaixas[1];
    case BloSinaisVitais::TSinal::FC:
        return aCaixas[2];
    case BloSinaisVitais::TSinal::PressaoSis:
        return aCaixas[3];
    case BloSinaisVitais::TSinal::PressaoDia:
        return aCaixas[4];
    case BloSinaisVitais::TSinal::Peso:
    case BloSinaisVitais::TSinal::Nenhum:
        break;
    }
    return aCaixas[0];
}

bool TfchConsultasDialogo::PesquisarFuncionario(TButtonEditEx *aEdit, std::optional<Currency> *aComissao)
{
    const QStringList sql{
        "SELECT",
        "  idPessoa AS ID,",
        "  razaoSocial AS Nome,",
        "  comissaoVenda",
        "FROM pessoas",
        "WHERE tpFuncionario = 'S'",
        "  AND (idPessoa LIKE '%%'",
        "  OR razaoSocial LIKE '%%')",
        "ORDER BY idPessoa",
    };
    return Pesquisar(QStringLiteral("Lista auxiliar de Funcionários"), sql, {QStringLiteral("comissaoVenda")},
                     [aEdit, aComissao](TDataSet &q) {
                         aEdit->setText(ConsultasDialogo_Codificado(q.FieldByName(QStringLiteral("ID"))->AsString(),
                                                                    q.FieldByName(QStringLiteral("Nome"))->AsString()));
                         if (aComissao) {
                             *aComissao = q.FieldByName(QStringLiteral("comissaoVenda"))->AsCurrency();
                         }
                     });
}

QStringList ConsultasDialogo_SqlMedicamentos()
{
    return {
        "SELECT",
        "  p.idProduto AS ID,",
        "  p.nome AS Nome,",
        "  p.un AS `Unid.`,",
        "  p.valVenda AS `Preço`,",
        "  p.referencia AS `Referência`,",
        "  g.descricao AS Grupo,",
        "  g.tipo AS tipo,",
        "  g.comissaoVenda AS comissaoVenda",
        "FROM produtos p",
        "LEFT JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
        QStringLiteral("WHERE p.status = 'A' AND p.tipoProd = %1").arg(int(TTipoProd::Aplicacao)),
        "  AND (p.idProduto LIKE '%%'",
        "  OR p.nome LIKE '%%'",
        "  OR p.un LIKE '%%'",
        "  OR p.valVenda LIKE '%%'",
        "  OR p.referencia LIKE '%%'",
        "  OR g.descricao LIKE '%%')",
        "ORDER BY p.idProduto",
    };
}

bool ConsultasDialogo_Pesquisar(QWidget *aDono, TConexao &aConector,
                                const std::function<int(TlstAuxiliar &)> &aExecutar, const QString &aTitulo,
                                const QStringList &aSql, const QStringList &aOcultar,
                                const std::function<void(TDataSet &)> &aEscolha)
{
    TlstAuxiliar busca(aDono, aConector, true);
    busca.setWindowTitle(aTitulo);
    for (const QString &c : aOcultar) {
        busca.SetOcultarCampo(c);
    }
    busca.zrqAuxiliar->SetSQL(aSql);
    const int r = aExecutar ? aExecutar(busca) : busca.exec();
    TDataSet *q = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
        return false;
    }
    aEscolha(*q);
    return true;
}
