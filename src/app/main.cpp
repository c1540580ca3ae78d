// The program's start: the data module and its start check (company, connection, migration),
// then the main window. Until the application shell is in place the main window is a placeholder.
#include "core/UConexao.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "devices/UControleCaixa.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"

#include <QApplication>
#include <QMainWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

// The data module reaches the definition driver and the update lock through these seams.
class TDefinicaoZUVO : public ISchemaStart
{
public:
    TDefinicaoZUVO(TConexao &conexao, bool sincronizar) : m_def(conexao, sincronizar) {}
    int VersaoBDPrograma() const override { return m_def.VersaoBDPrograma(); }
    void CriarBD() override { m_def.CriarBD(); }

private:
    TDefZUVO m_def;
};

class TTravaAtualizacao : public IUpdateLock
{
public:
    explicit TTravaAtualizacao(TConexao &conexao) { m_atualizador.Conector = &conexao; }
    void LiberaConexoes() override { m_atualizador.LiberaConexoes(); }
    bool ChecaPermissaoConexao() override { return m_atualizador.ChecaPermissaoConexao(); }

private:
    TAtualizador m_atualizador;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    QApplication::setApplicationVersion(QStringLiteral(KELMORA_VERSION));

    TDM1 dm;
    dm.CriarDefinicaoBD = [](TConexao &conexao, bool sincronizar) {
        return std::make_unique<TDefinicaoZUVO>(conexao, sincronizar);
    };
    dm.CriarAtualizador = [](TConexao &conexao) { return std::make_unique<TTravaAtualizacao>(conexao); };
    dm.ObterControleCaixa = [](TConexao &conexao) { TControleCaixa::GetInstance(&conexao); };
    dm.ChkBanco();
    if (!StartupOk) {
        return 1;
    }
    dm.CriaUpdateSQL();
    try {
        // The first-run settings and base rows, which the main window writes when it is created.
        TDefZUVO::ConfigInicial(*dm.ZConnection);
    } catch (const Exception &e) {
        dm.ZConnection->Rollback();
        ShowMessageBox(e.message(), QStringLiteral("Kelmora"), MsgFlags::Error);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelmora"));
    window.showMaximized();
    const int rc = app.exec();
    TControleCaixa::DeleteInstance();
    return rc;
}
