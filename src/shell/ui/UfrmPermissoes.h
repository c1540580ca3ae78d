// The rights editor of one operator or profile: the main menu's items, menu by menu, and the
// catalogued extra rights of other screens, group by group, each with a check box.
#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainMenuEx;
class TUserControl;

// One main-menu item as the editor lists it.
struct TItemMenuDireito
{
    QString chave;   // its rights key (TMenuItemEx::RightsKey)
    QString menu;    // caption of its top-level menu, without "&"
    QString caption; // its own caption, without "&", after its submenus' ("Relatórios > A Pagar")
};

class TfrmPermissoes : public QWidget
{
    Q_OBJECT
public:
    TfrmPermissoes(TUserControl *userControl, int idOperador, QWidget *parent = nullptr);

    // The items of the menu that carry rights: every item without items of its own, at any depth.
    static QList<TItemMenuDireito> ItensDoMenu(const TMainMenuEx &menu);
    // The main window's menu, whose items the editor lists.
    static void SetMenuPrincipal(TMainMenuEx *menu);

    // The node of a menu item's key or of an extra right ("form.control"); nullptr when absent.
    QTreeWidgetItem *Item(const QString &chave) const;

public slots:
    void Salvar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void carregar();

    TUserControl *m_uc;
    int m_idOperador;
    QTreeWidget *trvPermissoes;
    QTreeWidgetItem *m_menus;
    QTreeWidgetItem *m_extras;
    QPushButton *btnSalvar;
    QPushButton *btnCancelar;
};
