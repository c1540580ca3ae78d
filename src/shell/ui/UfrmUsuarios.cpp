#include "shell/ui/UfrmUsuarios.h"

#include "core/Exception.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "shell/ui/UfrmLog.h"
#include "shell/ui/UfrmLogados.h"
#include "shell/ui/UfrmPermissoes.h"
#include "shell/ui/UfrmSenhaConfiguracoes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString UfrmUsuariosCaption = QStringLiteral("Usuários e Perfis");
}

int TOperadoresModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lista->size());
}

int TOperadoresModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant TOperadoresModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_lista->size()) {
        return {};
    }
    const TOperador &o = m_lista->at(index.row());
    switch (index.column()) {
    case 0:
        return o.nomeExibicao;
    case 1:
        return o.login;
    case 2:
        return o.EhPerfil() ? QStringLiteral("Perfil") : QStringLiteral("Usuário");
    case 3:
        return o.email;
    case 4:
        return o.master ? QStringLiteral("S") : QStringLiteral("N");
    default:
        return o.inativo ? QStringLiteral("S") : QStringLiteral("N");
    }
}

QVariant TOperadoresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titulos[] = {"Nome", "Login", "Tipo", "Email", "Administrador", "Inativo"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6) {
        return QString::fromUtf8(titulos[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

TfrmUsuarios::TfrmUsuarios(TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual())
{
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(UfrmUsuariosCaption);
    auto *layout = new QVBoxLayout(this);
    m_model = new TOperadoresModel(&m_lista, this);
    grdUsuarios = new QTableView(this);
    grdUsuarios->setObjectName(QStringLiteral("grdUsuarios"));
    grdUsuarios->setModel(m_model);
    grdUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsuarios->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsuarios->setAlternatingRowColors(true);
    grdUsuarios->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdUsuarios, 1);

    auto *form = new QFormLayout;
    auto campo = [this](const QString &nome, int max, bool senha) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(max);
        if (senha) {
            e->setEchoMode(QLineEdit::Password);
        }
        return e;
    };
    edtNome = campo(QStringLiteral("edtNome"), 30, false);
    edtLogin = campo(QStringLiteral("edtLogin"), 30, false);
    edtEmail = campo(QStringLiteral("edtEmail"), 150, false);
    cbPerfil = new QComboBox(this);
    cbPerfil->setObjectName(QStringLiteral("cbPerfil"));
    chkMaster = new QCheckBox(QStringLiteral("Administrador"), this);
    chkMaster->setObjectName(QStringLiteral("chkMaster"));
    chkInativo = new QCheckBox(QStringLiteral("Inativo"), this);
    chkInativo->setObjectName(QStringLiteral("chkInativo"));
    chkExpira = new QCheckBox(QStringLiteral("Expira em"), this);
    chkExpira->setObjectName(QStringLiteral("chkExpira"));
    dtExpiracao = new QDateEdit(QDate::currentDate(), this);
    dtExpiracao->setObjectName(QStringLiteral("dtExpiracao"));
    dtExpiracao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtExpiracao->setCalendarPopup(true);
    edtSenha = campo(QStringLiteral("edtSenha"), 100, true);
    edtConfirmaSenha = campo(QStringLiteral("edtConfirmaSenha"), 100, true);
    edtSenha->setPlaceholderText(QStringLiteral("em branco mantém a senha atual"));
    auto *expira = new QHBoxLayout;
    expira->addWidget(chkExpira);
    expira->addWidget(dtExpiracao);
    expira->addStretch();
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(chkMaster);
    marcas->addWidget(chkInativo);
    marcas->addStretch();
    form->addRow(QStringLiteral("Nome"), edtNome);
    form->addRow(QStringLiteral("Login"), edtLogin);
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("Perfil"), cbPerfil);
    form->addRow(QString(), marcas);
    form->addRow(QString(), expira);
    form->addRow(QStringLiteral("Nova senha"), edtSenha);
    form->addRow(QStringLiteral("Confirme a senha"), edtConfirmaSenha);
    layout->addLayout(form);

    auto *botoes = new QHBoxLayout;
    auto botao = [this, botoes](QPushButton *&b, const QString &nome, const QString &texto,
                                void (TfrmUsuarios::*slot)()) {
        b = new QPushButton(texto, this);
        b->setObjectName(nome);
        botoes->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    botao(btnNovoUsuario, QStringLiteral("btnNovoUsuario"), QStringLiteral("Novo Usuário"), &TfrmUsuarios::NovoUsuario);
    botao(btnNovoPerfil, QStringLiteral("btnNovoPerfil"), QStringLiteral("Novo Perfil"), &TfrmUsuarios::NovoPerfil);
    botao(btnSalvar, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), &TfrmUsuarios::Salvar);
    botao(btnApagar, QStringLiteral("btnApagar"), QStringLiteral("Apagar"), &TfrmUsuarios::Apagar);
    botao(btnPermissoes, QStringLiteral("btnPermissoes"), QStringLiteral("Permissões"), &TfrmUsuarios::Permissoes);
    botao(btnLogados, QStringLiteral("btnLogados"), QStringLiteral("Usuários Logados"), &TfrmUsuarios::Logados);
    botao(btnLog, QStringLiteral("btnLog"), QStringLiteral("Log"), &TfrmUsuarios::Log);
    botao(btnSenhaConfiguracoes, QStringLiteral("btnSenhaConfiguracoes"), QStringLiteral("Senha das Configurações"),
          &TfrmUsuarios::SenhaConfiguracoes);
    botoes->addStretch();
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnSair);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(botoes);

    connect(grdUsuarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid() && atual.row() < m_lista.size()) {
                    mostrar(m_lista.at(atual.row()));
                }
            });

    const bool pode = m_uc && m_uc->PodeAdministrar();
    for (QPushButton *b : {btnNovoUsuario, btnNovoPerfil, btnSalvar, btnApagar, btnPermissoes, btnLogados, btnLog,
                           btnSenhaConfiguracoes}) {
        b->setEnabled(pode);
    }
    if (pode) {
        recarregar(0);
    }
    NovoUsuario();
}

bool TfrmUsuarios::permitido()
{
    if (m_uc && m_uc->PodeAdministrar()) {
        return true;
    }
    ShowMessageBox(TUserControl::TextoSemPermissao(), UfrmUsuariosCaption, MsgFlags::Warning);
    return false;
}

void TfrmUsuarios::recarregar(int selecionar)
{
    try {
        m_lista = m_uc->Operadores();
    } catch (const Exception &e) {
        m_lista.clear();
        ShowMessageBox(e.message(), UfrmUsuariosCaption, MsgFlags::Error);
    }
    m_model->Recarregado();
    cbPerfil->clear();
    cbPerfil->addItem(QStringLiteral("(nenhum)"), 0);
    for (const TOperador &o : m_lista) {
        if (o.EhPerfil()) {
            cbPerfil->addItem(o.nomeExibicao, o.idOperador);
        }
    }
    if (selecionar > 0) {
        Seleciona(selecionar);
    }
}

void TfrmUsuarios::Seleciona(int idOperador)
{
    for (int i = 0; i < m_lista.size(); ++i) {
        if (m_lista[i].idOperador == idOperador) {
            grdUsuarios->setCurrentIndex(m_model->index(i, 0));
            mostrar(m_lista[i]);
            return;
        }
    }
}

void TfrmUsuarios::mostrar(const TOperador &op)
{
    m_atual = op;
    const bool perfil = op.EhPerfil();
    edtNome->setText(op.nomeExibicao);
    edtLogin->setText(op.login);
    edtEmail->setText(op.email);
    const int i = cbPerfil->findData(op.idGrupoOperadores);
    cbPerfil->setCurrentIndex(i < 0 ? 0 : i);
    chkMaster->setChecked(op.master);
    chkInativo->setChecked(op.inativo);
    chkExpira->setChecked(op.expira);
    dtExpiracao->setDate(op.dataExpiracao.isValid() ? op.dataExpiracao : QDate::currentDate());
    for (QWidget *w : std::initializer_list<QWidget *>{edtLogin, edtEmail, cbPerfil, chkMaster, chkInativo, chkExpira,
                                                       dtExpiracao, edtSenha, edtConfirmaSenha}) {
        w->setEnabled(!perfil);
    }
    edtSenha->clear();
    edtConfirmaSenha->clear();
}

void TfrmUsuarios::NovoUsuario()
{
    grdUsuarios->clearSelection();
    mostrar(TOperador());
    edtNome->setFocus();
}

void TfrmUsuarios::NovoPerfil()
{
    TOperador p;
    p.tipo = QStringLiteral("P");
    grdUsuarios->clearSelection();
    mostrar(p);
    edtNome->setFocus();
}

void TfrmUsuarios::Salvar()
{
    if (!permitido()) {
        return;
    }
    if (edtSenha->text() != edtConfirmaSenha->text()) {
        ShowMessageBox(QStringLiteral("As senhas não conferem."), UfrmUsuariosCaption, MsgFlags::Warning);
        edtConfirmaSenha->clear();
        edtConfirmaSenha->setFocus();
        return;
    }
    TOperador op = m_atual;
    op.nomeExibicao = edtNome->text();
    if (!op.EhPerfil()) {
        op.login = edtLogin->text();
        op.email = edtEmail->text();
        op.idGrupoOperadores = cbPerfil->currentData().toInt();
        op.master = chkMaster->isChecked();
        op.inativo = chkInativo->isChecked();
        op.expira = chkExpira->isChecked();
        op.dataExpiracao = dtExpiracao->date();
    }
    const TReturnInteger r = m_uc->SalvarOperador(op, edtSenha->text());
    edtSenha->clear();
    edtConfirmaSenha->clear();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, UfrmUsuariosCaption, MsgFlags::Error);
        return;
    }
    recarregar(r.Value);
}

void TfrmUsuarios::Apagar()
{
    if (!permitido()) {
        return;
    }
    if (m_atual.idOperador == 0) {
        ShowMessageBox(QStringLiteral("Não existe registro para apagar."), UfrmUsuariosCaption, MsgFlags::Error);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), UfrmUsuariosCaption, MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    const TReturnBoolean r = m_uc->ApagarOperador(m_atual.idOperador);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, UfrmUsuariosCaption, MsgFlags::Error);
        return;
    }
    recarregar(0);
    NovoUsuario();
}

void TfrmUsuarios::Permissoes()
{
    if (!permitido()) {
        return;
    }
    if (m_atual.idOperador == 0) {
        ShowMessageBox(QStringLiteral("Salve o registro antes de definir as permissões."), UfrmUsuariosCaption,
                       MsgFlags::Information);
        return;
    }
    TUserControl *uc = m_uc;
    const int id = m_atual.idOperador;
    MDI.CriaForm(QString::fromLatin1(TfrmPermissoes::staticMetaObject.className()),
                 [uc, id] { return static_cast<QWidget *>(new TfrmPermissoes(uc, id)); });
}

void TfrmUsuarios::Logados()
{
    if (permitido()) {
        TUserControl *uc = m_uc;
        MDI.CriaForm(QString::fromLatin1(TfrmLogados::staticMetaObject.className()),
                     [uc] { return static_cast<QWidget *>(new TfrmLogados(uc)); });
    }
}

void TfrmUsuarios::Log()
{
    if (permitido()) {
        TUserControl *uc = m_uc;
        MDI.CriaForm(QString::fromLatin1(TfrmLog::staticMetaObject.className()),
                     [uc] { return static_cast<QWidget *>(new TfrmLog(uc)); });
    }
}

void TfrmUsuarios::SenhaConfiguracoes()
{
    if (permitido()) {
        TUserControl *uc = m_uc;
        MDI.CriaForm(QString::fromLatin1(TfrmSenhaConfiguracoes::staticMetaObject.className()),
                     [uc] { return static_cast<QWidget *>(new TfrmSenhaConfiguracoes(uc)); });
    }
}

void TfrmUsuarios::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
