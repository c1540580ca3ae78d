// The contract-fee window under offscreen: the competence list, the missing choices, a run that
// commits the fee accounts with the text of line 000 typed there (kept in its setting), and the
// note on a paid account of the month left as it was.
#include "JobsTelaTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/ComboBoxEx2.h"
#include "finance/ContasContrato.h"
#include "finance/ui/UfrmGeracaoHonorarios.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace Teste_UfrmGeracaoHonorarios {

using namespace JobsTeste;

namespace {

class UfrmGeracaoHonorariosTest : public TelaFixture
{
protected:
    std::unique_ptr<TfrmGeracaoContasContrato> Janela()
    {
        auto f = std::make_unique<TfrmGeracaoContasContrato>(janela.get());
        f->show();
        Processar();
        return f;
    }
};

TEST_F(UfrmGeracaoHonorariosTest, EscolhasEGeracao)
{
    SetCfgText(*dm->ZConnection, Cfg::SCON_Linha000, QStringLiteral("Honorarios"));
    Pessoa(101, "A", "100", QString(), 10, "N");
    Pessoa(102, "A", "80", QString(), 5, "N");
    const QString competencia = QDate::currentDate().toString(QStringLiteral("MM/yyyy"));
    const qint64 paga = Conta(102, "C", "P", "80.00", QDate::currentDate().toString(Qt::ISODate),
                              MarcadorCompetencia(competencia));
    dm->ZConnection->Commit();
    auto f = Janela();
    EXPECT_EQ(ListaCompetencias(QDate::currentDate()), f->cbCompetencia->Items());
    EXPECT_EQ(competencia, f->cbCompetencia->currentText());
    EXPECT_EQ(QStringLiteral("Honorarios"), f->edtLinha000->text());
    QTest::mouseClick(f->btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um Plano de Contas do Caixa!"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Geração de Honorários"), presenter->shown.last().caption);
    ASSERT_TRUE(Escolher(f->cbPlanoContas, QStringLiteral("1.01")));
    QTest::mouseClick(f->btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um Tipo de Pagamento!"), presenter->lastText());
    ASSERT_TRUE(Escolher(f->cbTipoPG, QStringLiteral("BO")));
    f->edtLinha000->setText(QStringLiteral("Honorarios do mes"));
    f->mcVencimento->setSelectedDate(QDate(2025, 3, 15));
    presenter->shown.clear();
    QTest::mouseClick(f->btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringList{MensagemIgnoradas({{}, {}, {paga}})}, Mensagens());
    EXPECT_EQ(QStringLiteral("101|100.00|") + MarcadorCompetencia(competencia),
              GravadoLinhas(QStringLiteral("SELECT idPessoa, valor, historico FROM contas WHERE idConta <> %1")
                                .arg(paga))
                  .join(QString()));
    EXPECT_EQ(QStringLiteral("0|Honorarios do mes|100.000"),
              GravadoLinhas(QStringLiteral("SELECT idItem, nome, vTotal FROM descriminacao")).join(QString()));
    EXPECT_EQ(QStringLiteral("Honorarios do mes"),
              Gravado(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'SCON' AND chave = 'LINHA000'")));
    EXPECT_EQ(f->ProgressBar->maximum(), f->ProgressBar->value());
}

TEST_F(UfrmGeracaoHonorariosTest, FalhaDesfazTudo)
{
    Pessoa(101, "A", "100", QString(), 10, "N");
    dm->ZConnection->Commit();
    auto f = Janela();
    ASSERT_TRUE(Escolher(f->cbPlanoContas, QStringLiteral("1.01")));
    ASSERT_TRUE(Escolher(f->cbTipoPG, QStringLiteral("BO")));
    f->cbCompetencia->addItem(QStringLiteral("99/2025"));
    f->cbCompetencia->setCurrentIndex(f->cbCompetencia->count() - 1);
    QTest::mouseClick(f->btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("O mês de competência \"99/2025\" não é válido."), presenter->lastText());
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
}

} // namespace

} // namespace Teste_UfrmGeracaoHonorarios
