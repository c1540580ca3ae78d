// The clinic's pictures of docs/: a stored consultation open on its record, and the
// hospitalisation board with a dose due (its card in red at the hour of the dose), each saved in
// the build folder ("clinica") the way the first day's screens are.
#include "ConsultasDialogoTeste.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uLstInternacao.h"
#include "core/ui/ComboBoxEx2.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>

namespace Teste_FotosClinica {

using namespace ClinicaTeste;

namespace {

const QDateTime FotosClinica_Dose(QDate::currentDate(), QTime(9, 0, 0));

class FotosClinicaTest : public ConsultasDialogoTeste
{
protected:
    void SetUp() override
    {
        ConsultasDialogoTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(QStringLiteral("UPDATE pessoas SET tpCliente = 'S' WHERE idPessoa = %1").arg(Cliente));
        Grava(QStringLiteral("DELETE FROM configuracoes"));
        IdPessoaOperador = Veterinario;
        NomePessoaOperador = QStringLiteral("DRA. ANA VETERINARIA");
        janela->resize(1366, 960);
    }
    void TearDown() override
    {
        TlstInternacao::Agora = nullptr;
        IdPessoaOperador = 0;
        NomePessoaOperador.clear();
        ConsultasDialogoTeste::TearDown();
    }
    // The main window with the screen maximised in it, as a picture in the build folder.
    QString Foto(QWidget *tela, const char *nome)
    {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(tela->parentWidget())) {
            sub->showMaximized();
        }
        Processar();
        const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/../clinica");
        QDir().mkpath(pasta);
        const QString arquivo = QStringLiteral("%1/%2.png").arg(pasta, QLatin1String(nome));
        QFile::remove(arquivo);
        EXPECT_TRUE(janela->grab().save(arquivo)) << arquivo.toStdString();
        return arquivo;
    }
};

} // namespace

TEST_F(FotosClinicaTest, AStoredConsultationOnItsRecord)
{
    REQUIRE_TEST_DB();
    BloConsultas::TConsultasBlo blo(dm->ZConnection);
    TReturnObjLst<DtoConsultas::TConsultasDto> lidas =
        blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
    ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
    ASSERT_EQ(1, lidas.Value->Count());
    TObjLst<DtoConsultas::TConsultasDto> lista(true, true);
    lista.Add(lidas.Value->Extract(lidas.Value->First()));
    auto *f = Abrir<TfchConsultas>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, lista.First());
    auto *abas = f->findChild<QTabWidget *>(QStringLiteral("tabs"));
    ASSERT_NE(nullptr, abas);
    abas->setCurrentIndex(1); // "Exames": the consultation's two exams
    EXPECT_EQ(QStringLiteral("Exames"), abas->tabText(1));
    const QImage foto(Foto(f, "consulta"));
    EXPECT_EQ(janela->size(), foto.size());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(FotosClinicaTest, TheHospitalisationBoardWithADoseDue)
{
    REQUIRE_TEST_DB();
    // Only this picture's stay and dose on the board.
    Grava(QStringLiteral("DELETE FROM itens_vendas WHERE idVendaItem IN (%1, %2)")
              .arg(ItemInternacao)
              .arg(ItemAplicacao));
    Grava(QStringLiteral("DELETE FROM leitos"));
    Grava(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')"));
    Produto(1102, 4, QStringLiteral("DIARIA UTI"), QStringLiteral("250"));
    Produto(1106, 6, QStringLiteral("DIPIRONA"), QStringLiteral("12"));
    Venda(1001, QString::number(Cliente));
    Item(1001, 1001, 1, 1102, QStringLiteral(", nome, idLeito, idPet, status, estado, dataHora, qtde, valUn"),
         QStringLiteral(", 'DIARIA UTI', 1, %1, 1, 3, NOW() - INTERVAL 1 DAY, 1, 250").arg(PetRex));
    Item(1002, 1001, 2, 1106,
         QStringLiteral(", nome, idVendedor, idPet, status, dataHora, qtde, dosagem, valUn, cancelado"),
         QStringLiteral(", 'DIPIRONA', %1, %2, 1, '%3', 1, 2, 12, 'N'")
             .arg(Responsavel)
             .arg(PetRex)
             .arg(FotosClinica_Dose.toString(Qt::ISODate)));
    TlstInternacao::Agora = [] { return FotosClinica_Dose; };
    auto *l = Abrir<TlstInternacao>();
    ASSERT_NE(nullptr, l);
    l->rbCartao->setChecked(true);
    SairEVoltar(); // the board reads its doses due again, as when the shop comes back to the program
    ASSERT_GE(l->ListaAplicacoes()->Count(), 1) << presenter->lastText().toStdString();
    const std::optional<TEstiloLinha> e = l->gridAplicacoes->EstiloLinha(0);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(QColor(0xFF, 0x6F, 0x6F), e->Fundo);
    const QImage foto(Foto(l, "internacao"));
    EXPECT_EQ(janela->size(), foto.size());
}

} // namespace Teste_FotosClinica
