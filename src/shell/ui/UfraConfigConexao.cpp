#include "shell/ui/UfraConfigConexao.h"

#include "core/ui/EditEx.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDBUtils.h"
#include "shell/ui/UfraConfigComum.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

QSpinBox *UfraConfigConexao_Spin(QWidget *parent, const char *nome)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(nome));
    s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return s;
}

// The stored text taken as a whole number; 1 when it is not one.
int UfraConfigConexao_Servidor(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    bool ok = false;
    const int n = GetConfig(QLatin1String(entrada.grupo), QLatin1String(entrada.chave), QStringLiteral("1"), conexao)
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : 1;
}

} // namespace

TSemDiarioSincronizacao::TSemDiarioSincronizacao(TConexao &conexao) : m_conexao(conexao)
{
    ExecuteSQL(m_conexao, QStringLiteral("SET @exec_trigger = 0"), false);
}

TSemDiarioSincronizacao::~TSemDiarioSincronizacao()
{
    try {
        ExecuteSQL(m_conexao, QStringLiteral("SET @exec_trigger = NULL"), false);
    } catch (const std::exception &e) {
        // A destructor must not throw; the log keeps the trace of a session left unjournalled.
        WriteErrorLog(QStringLiteral("TSemDiarioSincronizacao: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        WriteErrorLog(QStringLiteral("TSemDiarioSincronizacao: SET @exec_trigger = NULL falhou"));
    }
}

TfraConfigConexao::TfraConfigConexao(TConexao &conexao, QWidget *parent) : TAbaConfiguracao(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsConexao"));
    auto *layout = new QVBoxLayout(this);
    auto *servidor = new QGroupBox(QStringLiteral("Servidor"), this);
    auto *form = new QFormLayout(servidor);
    edtHostName = UfraConfig_Edit(servidor, "edtHostName", true);
    edtDataBase = UfraConfig_Edit(servidor, "edtDataBase", true);
    edtPort = new QSpinBox(servidor);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setRange(0, 65535);
    edtUser = UfraConfig_Edit(servidor, "edtUser", true);
    edtPassword = UfraConfig_Edit(servidor, "edtPassword", true);
    edtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Host Name"), edtHostName);
    form->addRow(QStringLiteral("Data Base"), edtDataBase);
    form->addRow(QStringLiteral("Port"), edtPort);
    form->addRow(QStringLiteral("User"), edtUser);
    form->addRow(QStringLiteral("Password"), edtPassword);
    layout->addWidget(servidor);

    auto *multi = new QGroupBox(QStringLiteral("Multi Server"), this);
    auto *formMulti = new QFormLayout(multi);
    edtQtdeServ = UfraConfigConexao_Spin(multi, "edtQtdeServ");
    edtIdServ = UfraConfigConexao_Spin(multi, "edtIdServ");
    formMulti->addRow(QStringLiteral("Qtde. Servidores"), edtQtdeServ);
    formMulti->addRow(QStringLiteral("ID do Servidor"), edtIdServ);
    layout->addWidget(multi);
    layout->addStretch();
}

void TfraConfigConexao::Carregar()
{
    TConectorZeos *s = TConfigIni::GetInstance()->ConectorServidor();
    edtHostName->setText(s->HostName());
    edtDataBase->setText(s->Database());
    edtPort->setValue(s->Port());
    edtUser->setText(s->User());
    edtPassword->setText(s->Password());
    edtQtdeServ->setValue(UfraConfigConexao_Servidor(m_conexao, Cfg::MYSQL_QTDESERV));
    edtIdServ->setValue(UfraConfigConexao_Servidor(m_conexao, Cfg::MYSQL_IDSERV));
}

bool TfraConfigConexao::Validar(QString &erro, QWidget *&foco)
{
    const int key = TConfigIni::GetInstance()->ConectorServidor()->Key();
    struct Valor
    {
        QLineEdit *edit;
        int tabela;
    };
    // The tables the settings file's scrambler uses for each value.
    const Valor valores[] = {{edtHostName, 3}, {edtDataBase, 2}, {edtUser, 2}, {edtPassword, 2}};
    for (const Valor &v : valores) {
        try {
            ScrambleText(v.edit->text(), key, v.tabela);
        } catch (const Exception &e) {
            // The refused character of a password is not repeated in the message.
            erro = v.edit == edtPassword ? QStringLiteral("Password Contem o caractere inválido (*)") : e.message();
            foco = v.edit;
            return false;
        }
    }
    return true;
}

void TfraConfigConexao::Gravar()
{
    TConectorZeos *s = TConfigIni::GetInstance()->ConectorServidor();
    s->SetHostName(edtHostName->text());
    s->SetDatabase(edtDataBase->text());
    s->SetPort(edtPort->value());
    s->SetUser(edtUser->text());
    s->SetPassword(edtPassword->text());

    // Each server keeps its own count and number: getId makes each server's keys from them.
    TSemDiarioSincronizacao semDiario(m_conexao);
    SetCfgInt(m_conexao, Cfg::MYSQL_QTDESERV, edtQtdeServ->value());
    SetCfgInt(m_conexao, Cfg::MYSQL_IDSERV, edtIdServ->value());
}
