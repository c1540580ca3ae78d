#include "shell/ui/UfrmLogin.h"

#include "core/Exception.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "shell/UUserControl.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString UfrmLoginCaption = QStringLiteral("Login");

QLineEdit *UfrmLoginCampo(QWidget *pai, const QString &nome, bool senha, int max)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(max);
    if (senha) {
        e->setEchoMode(QLineEdit::Password);
    }
    return e;
}
} // namespace

TfrmLoginWindow::TfrmLoginWindow(TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual())
{
    setObjectName(QStringLiteral("frmLoginWindow"));
    try {
        m_primeiro = m_uc && !m_uc->ExisteUsuario();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfrmLoginCaption, MsgFlags::Error);
    }
    montar();
}

void TfrmLoginWindow::montar()
{
    setWindowTitle(m_primeiro ? QStringLiteral("Cadastro do Administrador") : UfrmLoginCaption);
    auto *layout = new QVBoxLayout(this);
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    lblMensagem->setText(QStringLiteral("Nenhum usuário cadastrado.\nInforme o login e a senha do primeiro "
                                        "administrador do sistema."));
    lblMensagem->setVisible(m_primeiro);
    layout->addWidget(lblMensagem);

    auto *form = new QFormLayout;
    edtNome = UfrmLoginCampo(this, QStringLiteral("edtNome"), false, 30);
    edtEmail = UfrmLoginCampo(this, QStringLiteral("edtEmail"), false, 150);
    edtUsuario = UfrmLoginCampo(this, QStringLiteral("edtUsuario"), false, 30);
    edtSenha = UfrmLoginCampo(this, QStringLiteral("edtSenha"), true, 100);
    edtConfirmaSenha = UfrmLoginCampo(this, QStringLiteral("edtConfirmaSenha"), true, 100);
    edtSenhaSuporte = UfrmLoginCampo(this, QStringLiteral("edtSenhaSuporte"), true, 100);
    edtConfirmaSenhaSuporte = UfrmLoginCampo(this, QStringLiteral("edtConfirmaSenhaSuporte"), true, 100);
    if (m_primeiro) {
        form->addRow(QStringLiteral("Nome"), edtNome);
        form->addRow(QStringLiteral("Email"), edtEmail);
    } else {
        edtNome->hide();
        edtEmail->hide();
    }
    form->addRow(m_primeiro ? QStringLiteral("Login") : QStringLiteral("Usuário"), edtUsuario);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    if (m_primeiro) {
        form->addRow(QStringLiteral("Confirme a senha"), edtConfirmaSenha);
        // The shop's own password of "Configurações"; left empty, the day's support code opens it.
        form->addRow(QStringLiteral("Senha das configurações (opcional)"), edtSenhaSuporte);
        form->addRow(QStringLiteral("Confirme a senha das configurações"), edtConfirmaSenhaSuporte);
    } else {
        edtConfirmaSenha->hide();
        edtSenhaSuporte->hide();
        edtConfirmaSenhaSuporte->hide();
    }
    layout->addLayout(form);

    auto *botoes = new QHBoxLayout;
    btnEsqueciSenha = new QPushButton(QStringLiteral("Esqueci a senha"), this);
    btnEsqueciSenha->setObjectName(QStringLiteral("btnEsqueciSenha"));
    btnEsqueciSenha->setVisible(!m_primeiro);
    btnEntrar = new QPushButton(m_primeiro ? QStringLiteral("Cadastrar") : QStringLiteral("Entrar"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnEntrar->setDefault(true);
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnEsqueciSenha);
    botoes->addStretch();
    botoes->addWidget(btnEntrar);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);

    connect(btnEntrar, &QPushButton::clicked, this, &TfrmLoginWindow::Entrar);
    connect(btnEsqueciSenha, &QPushButton::clicked, this, &TfrmLoginWindow::EsqueciSenha);
    connect(btnSair, &QPushButton::clicked, this, [this] {
        m_encerrado = true;
        emit EncerrarAplicacao();
    });
    (m_primeiro ? edtNome : edtUsuario)->setFocus();
}

void TfrmLoginWindow::Entrar()
{
    if (!m_uc || m_encerrado) {
        return;
    }
    try {
        if (m_primeiro) {
            if (edtUsuario->text().trimmed().isEmpty()) {
                ShowMessageBox(QStringLiteral("Informe o login."), windowTitle(), MsgFlags::Warning);
                edtUsuario->setFocus();
                return;
            }
            if (edtSenha->text().isEmpty()) {
                ShowMessageBox(QStringLiteral("Informe a senha."), windowTitle(), MsgFlags::Warning);
                edtSenha->setFocus();
                return;
            }
            if (edtSenha->text() != edtConfirmaSenha->text()) {
                ShowMessageBox(QStringLiteral("As senhas não conferem."), windowTitle(), MsgFlags::Warning);
                edtConfirmaSenha->clear();
                edtConfirmaSenha->setFocus();
                return;
            }
            if (edtSenhaSuporte->text() != edtConfirmaSenhaSuporte->text()) {
                ShowMessageBox(QStringLiteral("As senhas das configurações não conferem."), windowTitle(),
                               MsgFlags::Warning);
                edtConfirmaSenhaSuporte->clear();
                edtConfirmaSenhaSuporte->setFocus();
                return;
            }
            const TReturnInteger r =
                m_uc->CriarPrimeiroAdministrador(edtNome->text(), edtUsuario->text(), edtEmail->text(),
                                                 edtSenha->text(), edtSenhaSuporte->text());
            if (r.HasError) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                return;
            }
            concluir();
            return;
        }

        const TResultadoLogin r = m_uc->Login(edtUsuario->text(), edtSenha->text());
        if (r == TResultadoLogin::Ok) {
            concluir();
            return;
        }
        ++m_tentativas;
        edtSenha->clear();
        if (m_tentativas >= TUserControl::MaxTentativas) {
            m_encerrado = true;
            btnEntrar->setEnabled(false);
            btnEsqueciSenha->setEnabled(false);
            ShowMessageBox(QStringLiteral("Número máximo de tentativas excedido.\rO sistema será encerrado."),
                           UfrmLoginCaption, MsgFlags::Error);
            emit EncerrarAplicacao();
            return;
        }
        QString texto = QStringLiteral("Usuário ou senha inválidos.");
        if (r == TResultadoLogin::Inativo) {
            texto = QStringLiteral("Usuário inativo. Procure o administrador do sistema.");
        } else if (r == TResultadoLogin::Expirado) {
            texto = QStringLiteral("Acesso do usuário expirado. Procure o administrador do sistema.");
        }
        ShowMessageBox(texto, UfrmLoginCaption, MsgFlags::Warning);
        edtSenha->setFocus();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfrmLoginCaption, MsgFlags::Error);
    }
}

void TfrmLoginWindow::EsqueciSenha()
{
    if (!m_uc || m_primeiro || m_encerrado) {
        return;
    }
    const QString login = edtUsuario->text().trimmed();
    if (login.isEmpty()) {
        ShowMessageBox(QStringLiteral("Informe o usuário."), UfrmLoginCaption, MsgFlags::Warning);
        edtUsuario->setFocus();
        return;
    }
    const QString caption = QStringLiteral("Redefinir senha");
    const TReturnBoolean pedido = m_uc->SolicitarRedefinicao(login);
    if (pedido.HasError) {
        ShowMessageBox(pedido.Mensage, caption, MsgFlags::Error);
        return;
    }
    ShowMessageBox(QStringLiteral("Um código para redefinir a senha foi enviado para o email do usuário, quando "
                                  "cadastrado.\rO código vale uma única vez, por %1 minutos.")
                       .arg(TUserControl::MinutosValidadeCodigo),
                   caption, MsgFlags::Information);
    QString codigo, nova, confirma;
    if (!InputPasswordBox(caption, QStringLiteral("Informe o código recebido por email:"), QString(), codigo) ||
        codigo.trimmed().isEmpty()) {
        return;
    }
    if (!InputPasswordBox(caption, QStringLiteral("Nova senha:"), QString(), nova) ||
        !InputPasswordBox(caption, QStringLiteral("Confirme a nova senha:"), QString(), confirma)) {
        return;
    }
    if (nova != confirma) {
        ShowMessageBox(QStringLiteral("As senhas não conferem."), caption, MsgFlags::Warning);
        return;
    }
    const TReturnBoolean r = m_uc->RedefinirSenha(login, codigo, nova);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, caption, MsgFlags::Error);
        return;
    }
    ShowMessageBox(QStringLiteral("Senha alterada com sucesso."), caption, MsgFlags::Information);
    edtSenha->clear();
    edtSenha->setFocus();
}

void TfrmLoginWindow::concluir()
{
    edtSenha->clear();
    edtConfirmaSenha->clear();
    emit LoginEfetuado();
    close();
}

void TfrmLoginWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Entrar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmLoginWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
