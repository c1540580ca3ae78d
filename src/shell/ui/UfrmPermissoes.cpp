#include "shell/ui/UfrmPermissoes.h"

#include "core/Exception.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/UUserControl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <functional>

namespace {
QPointer<TMainMenuEx> g_ufrmPermissoesMenu;
constexpr int UfrmPermissoesChave = Qt::UserRole + 1;

QString UfrmPermissoesSemE(QString s)
{
    return s.remove(QLatin1Char('&'));
}

QTreeWidgetItem *UfrmPermissoesNo(QTreeWidgetItem *pai, const QString &texto)
{
    auto *no = new QTreeWidgetItem(pai, {texto});
    no->setFlags(no->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    no->setCheckState(0, Qt::Unchecked);
    return no;
}
} // namespace

void TfrmPermissoes::SetMenuPrincipal(TMainMenuEx *menu)
{
    g_ufrmPermissoesMenu = menu;
}

QList<TItemMenuDireito> TfrmPermissoes::ItensDoMenu(const TMainMenuEx &menu)
{
    QList<TItemMenuDireito> itens;
    for (const TMenuItemEx *top : menu.Items()) {
        if (top->text() == TMainMenuEx::MenuFiscal()) {
            continue; // always enabled
        }
        // Rights are kept on the items that run something: the leaves, however deep.
        std::function<void(const TMenuItemEx *, const QString &)> descer = [&](const TMenuItemEx *pai,
                                                                               const QString &caminho) {
            for (const TMenuItemEx *item : pai->Items()) {
                if (item->isSeparator()) {
                    continue;
                }
                const QString cap = caminho + UfrmPermissoesSemE(item->text());
                if (!item->Items().isEmpty()) {
                    descer(item, cap + QStringLiteral(" > "));
                } else if (!item->RightsKey().isEmpty()) {
                    itens << TItemMenuDireito{item->RightsKey(), UfrmPermissoesSemE(top->text()), cap};
                }
            }
        };
        descer(top, QString());
    }
    return itens;
}

TfrmPermissoes::TfrmPermissoes(TUserControl *userControl, int idOperador, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual()), m_idOperador(idOperador)
{
    setObjectName(QStringLiteral("frmPermissoes"));
    auto *layout = new QVBoxLayout(this);
    trvPermissoes = new QTreeWidget(this);
    trvPermissoes->setObjectName(QStringLiteral("trvPermissoes"));
    trvPermissoes->setHeaderHidden(true);
    layout->addWidget(trvPermissoes);
    auto *botoes = new QHBoxLayout;
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmPermissoes::Salvar);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);

    m_menus = new QTreeWidgetItem(trvPermissoes, {QStringLiteral("Menu Principal")});
    m_extras = new QTreeWidgetItem(trvPermissoes, {QStringLiteral("Outras Permissões")});
    for (QTreeWidgetItem *raiz : {m_menus, m_extras}) {
        raiz->setFlags(raiz->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        raiz->setCheckState(0, Qt::Unchecked);
    }
    carregar();
    trvPermissoes->expandToDepth(0);
}

void TfrmPermissoes::carregar()
{
    QString nome;
    QSet<QString> menus, extras;
    try {
        if (m_uc) {
            const TOperador op = m_uc->Operador(m_idOperador);
            nome = op.EhPerfil() ? op.nomeExibicao : op.login;
            menus = m_uc->DireitosMenu(m_idOperador);
            extras = m_uc->DireitosExtras(m_idOperador);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), QStringLiteral("Permissões"), MsgFlags::Error);
    }
    setWindowTitle(QStringLiteral("Permissões: ") + nome);
    QHash<QString, QTreeWidgetItem *> grupos;
    if (g_ufrmPermissoesMenu) {
        for (const TItemMenuDireito &i : ItensDoMenu(*g_ufrmPermissoesMenu)) {
            QTreeWidgetItem *&g = grupos[QStringLiteral("m:") + i.menu];
            if (!g) {
                g = UfrmPermissoesNo(m_menus, i.menu);
            }
            QTreeWidgetItem *no = UfrmPermissoesNo(g, i.caption);
            no->setData(0, UfrmPermissoesChave, i.chave);
            no->setCheckState(0, menus.contains(i.chave) ? Qt::Checked : Qt::Unchecked);
        }
    }
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        QTreeWidgetItem *&g = grupos[QStringLiteral("x:") + d.grupo];
        if (!g) {
            g = UfrmPermissoesNo(m_extras, d.grupo);
        }
        const QString chave = TUserControl::ChaveExtra(d.form, d.control);
        QTreeWidgetItem *no = UfrmPermissoesNo(g, d.caption);
        no->setData(0, UfrmPermissoesChave, chave);
        no->setData(0, UfrmPermissoesChave + 1, true);
        no->setCheckState(0, extras.contains(chave) ? Qt::Checked : Qt::Unchecked);
    }
}

QTreeWidgetItem *TfrmPermissoes::Item(const QString &chave) const
{
    for (QTreeWidgetItemIterator it(trvPermissoes); *it; ++it) {
        if ((*it)->data(0, UfrmPermissoesChave).toString() == chave) {
            return *it;
        }
    }
    return nullptr;
}

void TfrmPermissoes::Salvar()
{
    if (!m_uc) {
        return;
    }
    QSet<QString> menus, extras;
    for (QTreeWidgetItemIterator it(trvPermissoes); *it; ++it) {
        const QString chave = (*it)->data(0, UfrmPermissoesChave).toString();
        if (chave.isEmpty() || (*it)->checkState(0) != Qt::Checked) {
            continue;
        }
        ((*it)->data(0, UfrmPermissoesChave + 1).toBool() ? extras : menus).insert(chave);
    }
    const TReturnBoolean r = m_uc->GravarDireitos(m_idOperador, menus, extras);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    close();
}

void TfrmPermissoes::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
