// The contract dialog under the offscreen platform over the test database: the kinds of
// printout with the remembered one written back, the matrix printers of the settings table, a
// contract printed on a pseudo-terminal, "Não implementado" for the pages, a missing printer, a
// refused port and a failing one without "Impressão concluida".
#include "../devices/DispositivosFalsos.h"
#include "ContratoTeste.h"
#include "PtyTeste.h"
#include "ScriptedPresenter.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "sales/ui/uRptContratoVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uRptContratoVenda {

class uRptContratoVendaTest : public ContratoTeste::Fixture
{
protected:
    void SetUp() override
    {
        ContratoTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES "
                            "('IMPRESSORAMATRICIAL', 'Balcao', '%1'), "
                            "('IMPRESSORAMATRICIAL', 'Arquivo', '/etc/passwd'), "
                            "('IMPRESSORAMATRICIAL', 'Quebrada', '/dev/lp97'), "
                            "('IMPRESSORAMATRICIAL', 'Fila', 'Epson_LX300')")
                 .arg(pty.Caminho()));
        vendas = std::make_unique<TDataSet>(conexao.get());
        vendas->SetSQL(QStringLiteral("SELECT idVenda, razaoSocial FROM vendas WHERE idVenda = 123"));
        vendas->Open();
        Empresa = TEmpresa();
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        SetMessagePresenter(nullptr);
        ContratoTeste::Fixture::TearDown();
    }
    std::unique_ptr<TrptContatoVendas> Abrir()
    {
        auto dlg = std::make_unique<TrptContatoVendas>(nullptr, conexao.get(), vendas.get());
        dlg->show();
        return dlg;
    }
    QStringList Caixas() const
    {
        QStringList out;
        for (const ShownMessage &m : presenter->shown) {
            out << m.caption + QStringLiteral(": ") + m.text;
        }
        return out;
    }

    TConfigTeste config;
    PtyTeste pty;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDataSet> vendas;
};

TEST_F(uRptContratoVendaTest, OpensWithTheRememberedKindAndThePrinters)
{
    config.Mini(); // the settings file exists
    TConfigIni::GetInstance()->ImpressoraMatricial()->SetTipo(2);
    auto dlg = Abrir();
    EXPECT_EQ(QStringLiteral("Contato de Venda"), dlg->windowTitle());
    EXPECT_EQ(3, dlg->cbTipoImpressora->count());
    EXPECT_EQ(2, dlg->cbTipoImpressora->currentIndex());
    EXPECT_TRUE(dlg->cbImpressoraMatricial->isVisible());
    EXPECT_EQ(4, dlg->cbImpressoraMatricial->count());
    EXPECT_EQ(1, dlg->SpinEdit1->value());
    EXPECT_EQ(QStringLiteral("Cancelar e Sair"), dlg->BtnCancel->toolTip());
    dlg->cbTipoImpressora->setCurrentIndex(0);
    EXPECT_FALSE(dlg->cbImpressoraMatricial->isVisible());
}

TEST_F(uRptContratoVendaTest, PrintsOnThePrinterChosenOrSaysWhyNot)
{
    ASSERT_TRUE(pty.Valido());
    // The print system's lp, first on PATH, refuses every job.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile lp(bin.filePath(QStringLiteral("lp")));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\ncat > /dev/null\necho 'fila parada' >&2\nexit 2\n");
    lp.close();
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    struct Case
    {
        const char *nome;
        int tipo;
        const char *impressora; // by its name; none for no choice
        bool impresso;
        const char *mensagem;
    };
    const Case cases[] = {
        {"A4", 0, "Balcao", false, "Contato de Venda: Não implementado"},
        {"A5", 1, "Balcao", false, "Contato de Venda: Não implementado"},
        {"no printer chosen", 2, nullptr, false, "Contato de Venda: Informa a porta da impressora."},
        {"a file refused", 2, "Arquivo", false, "Contato de Venda: A porta \"/etc/passwd\" não é permitida."},
        {"a device that is not there", 2, "Quebrada", false,
         "Contato de Venda: A porta \"/dev/lp97\" não é permitida."},
        {"a queue that fails", 2, "Fila", false, "Contato de Venda: A impressão na fila \"Epson_LX300\" falhou"},
        {"the pseudo-terminal", 2, "Balcao", true, "Contato de Venda: Impressão concluida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        auto dlg = Abrir();
        dlg->cbTipoImpressora->setCurrentIndex(c.tipo);
        dlg->cbImpressoraMatricial->setCurrentIndex(
            c.impressora ? dlg->cbImpressoraMatricial->findText(QLatin1String(c.impressora)) : -1);
        dlg->SpinEdit1->setValue(1);
        dlg->BtnPrint->click();
        EXPECT_EQ(c.tipo, TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo());
        ASSERT_EQ(1, presenter->shown.size()) << Caixas().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Caixas().first().startsWith(QString::fromUtf8(c.mensagem))) << Caixas().first().toStdString();
        const QByteArray b = pty.Ler();
        if (c.impresso) {
            EXPECT_TRUE(b.startsWith("\x1bG"
                                     "C O N T R A T O"))
                << b.toStdString();
            EXPECT_TRUE(b.contains("0000000007     01/02"));
            EXPECT_TRUE(b.contains("Campinas - SP, "));
            EXPECT_TRUE(b.endsWith("\x0c"));
        } else {
            EXPECT_TRUE(b.isEmpty());
        }
    }
    qputenv("PATH", path);
}

} // namespace Teste_uRptContratoVenda
