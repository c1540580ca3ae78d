#include "clinic/ui/uFchConsultasPrescricao.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uConvert.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "registries/Dto.Produtos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

using DtoReceituarioPet::TModoAdmin;

namespace {

TEditNumericEx *ConsultasPrescricao_Numero(const QString &nome, int decimais)
{
    auto *e = new TEditNumericEx;
    e->setObjectName(nome);
    e->SetDecimais(decimais);
    e->setFixedWidth(100);
    return e;
}

} // namespace

const QStringList &TfchConsultasPrescricao::Intervalos()
{
    static const QStringList l{QStringLiteral("[1]"),  QStringLiteral("[2]"), QStringLiteral("[3]"),
                               QStringLiteral("[4]"),  QStringLiteral("[6]"), QStringLiteral("[8]"),
                               QStringLiteral("[12]"), QStringLiteral("[24]")};
    return l;
}

TfchConsultasPrescricao::TfchConsultasPrescricao(QWidget *parent)
    : TfchConsultasDialogo(parent, QStringLiteral("Ficha de prescrição"))
{
    setObjectName(QStringLiteral("fchConsultasPrescricao"));
    edtPrescritor = new TButtonEditEx;
    edtPrescritor->setObjectName(QStringLiteral("edtPrescritor"));
    edtPrescritor->setReadOnly(true);
    edtPrescritor->setMinimumWidth(260);
    edtMedicamento = new TButtonEditEx;
    edtMedicamento->setObjectName(QStringLiteral("edtMedicamento"));
    edtMedicamento->setReadOnly(true);
    edtMedicamento->setMinimumWidth(260);
    cbAdministrar = new TComboBoxEx2;
    cbAdministrar->setObjectName(QStringLiteral("cbAdministrar"));
    cbIntervalo = new TComboBoxEx2;
    cbIntervalo->setObjectName(QStringLiteral("cbIntervalo"));
    edtDosagem = ConsultasPrescricao_Numero(QStringLiteral("edtDosagem"), 2);
    edtDuracao = ConsultasPrescricao_Numero(QStringLiteral("edtDuracao"), 0);
    // The columns are unsigned 16-bit numbers.
    LimitarA16Bits(edtDosagem);
    LimitarA16Bits(edtDuracao);
    edtInicioTratamento = new TDateEditEx;
    edtInicioTratamento->setObjectName(QStringLiteral("edtInicioTratamento"));
    edtInicioTratamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));

    QHBoxLayout *l1 = Linha();
    liPrescritor = Item(l1, QStringLiteral("liPrescritor"), QStringLiteral("Prescritor"), edtPrescritor);
    Item(l1, QStringLiteral("liMedicamento"), QStringLiteral("Medicamento"), edtMedicamento);
    QHBoxLayout *l2 = Linha();
    Item(l2, QStringLiteral("liAdministrar"), QStringLiteral("Administrar via"), cbAdministrar);
    Item(l2, QStringLiteral("liIntervalo"), QStringLiteral("Intervalo (Hrs)"), cbIntervalo);
    Item(l2, QStringLiteral("liDosagem"), QStringLiteral("Dosagem (ml)"), edtDosagem);
    Item(l2, QStringLiteral("liDuracao"), QStringLiteral("Duração (Dias)"), edtDuracao);
    Item(l2, QStringLiteral("liInicioTratamento"), QStringLiteral("InicioTratamento"), edtInicioTratamento);
    Concluir();

    QStringList vias;
    TConvert<TModoAdmin>::PopulateListEnum(vias);
    cbAdministrar->SetItems(vias);
    cbIntervalo->SetItems(Intervalos());

    LigarBusca(edtPrescritor, "edtPrescritorPropertiesButtonClick", [this] { edtPrescritorPropertiesButtonClick(); });
    LigarBusca(edtMedicamento, "edtMedicamentoPropertiesButtonClick",
               [this] { edtMedicamentoPropertiesButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { Proteger("BtnOkClick", [this] { BtnOkClick(); }); });
    edtMedicamento->clear();
}

void TfchConsultasPrescricao::SetDto(TReceituario *aDto)
{
    fDto = aDto;
    m_valorMedicamento.reset();
    if (!fDto) {
        return;
    }
    // Only a prescription that never had a medicine may change its prescriber.
    liPrescritor->setEnabled(fDto->IdProduto.IsNull());
    edtPrescritor->setText(fDto->IdPrescritor.ToKey() + fDto->Prescritor.Value());
    edtMedicamento->setText(fDto->IdProduto.ToKey() + fDto->Nome.Value());
    cbAdministrar->SetItemIndex(fDto->ModoAdministracao.AsInteger());
    // A stored interval that is none of the offered hours keeps an entry of its own, so that an
    // edit does not change the treatment's number of doses.
    QStringList intervalos = Intervalos();
    const qint32 horas = fDto->IntervaloHoras.Value();
    if (horas > 0 && IndexOfBracketCode(intervalos, QString::number(horas), -1, false) < 0) {
        qsizetype i = 0;
        while (i < intervalos.size() && ConsultasDialogo_Codigo(intervalos.at(i)) < horas) {
            ++i;
        }
        intervalos.insert(i, ConsultasDialogo_Codificado(QString::number(horas), QString()).trimmed());
    }
    cbIntervalo->SetItems(intervalos);
    cbIntervalo->SetIndexByCode(QString::number(horas), 0);
    edtDosagem->SetValue(fDto->Dosagem.Value().toDouble());
    edtDuracao->SetValue(fDto->DuracaoDias.Value());
    if (fDto->DhInicio.Value().isValid()) {
        edtInicioTratamento->setDateTime(fDto->DhInicio.Value());
    }
}

void TfchConsultasPrescricao::edtPrescritorPropertiesButtonClick()
{
    if (!edtPrescritor->Button()->isEnabled() || !edtPrescritor->isEnabled()) {
        return;
    }
    const QStringList sql{
        "SELECT",
        "  idPessoa AS ID,",
        "  razaoSocial AS Nome,",
        "  comissaoVenda",
        "FROM pessoas",
        "WHERE tpVeterinario = 'S'",
        "  AND (idPessoa LIKE '%%'",
        "  OR razaoSocial LIKE '%%')",
        "ORDER BY idPessoa",
    };
    const bool escolhido = Pesquisar(
        QStringLiteral("Lista auxiliar de Funcionários"), sql, {QStringLiteral("comissaoVenda")}, [this](TDataSet &q) {
            edtPrescritor->setText(ConsultasDialogo_Codificado(q.FieldByName(QStringLiteral("ID"))->AsString(),
                                                               q.FieldByName(QStringLiteral("Nome"))->AsString()));
        });
    if (escolhido) {
        SetFocusSafe(edtMedicamento);
    }
}

void TfchConsultasPrescricao::edtMedicamentoPropertiesButtonClick()
{
    if (!edtMedicamento->Button()->isEnabled() || !edtMedicamento->isEnabled()) {
        return;
    }
    const QStringList sql{
        "SELECT",
        "  p.idProduto AS Id,",
        "  p.nome AS Nome,",
        "  p.valVenda AS Valor",
        "FROM produtos p",
        "INNER JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
        QStringLiteral("WHERE p.status = 'A' AND p.tipoProd = %1").arg(int(TTipoProd::Aplicacao)),
        "  AND (p.idProduto LIKE '%%'",
        "  OR p.nome LIKE '%%'",
        "  OR p.valVenda LIKE '%%')",
        "ORDER BY p.idProduto",
    };
    Pesquisar(QStringLiteral("Lista auxiliar de Medicamentos"), sql, {}, [this](TDataSet &q) {
        edtMedicamento->setText(ConsultasDialogo_Codificado(q.FieldByName(QStringLiteral("Id"))->AsString(),
                                                            q.FieldByName(QStringLiteral("Nome"))->AsString()));
        m_valorMedicamento = q.FieldByName(QStringLiteral("Valor"))->AsCurrency();
    });
}

TReturnBoolean TfchConsultasPrescricao::ValidarPrescricao()
{
    TReturnBoolean result;
    result.Clear();
    auto falha = [&result](const QString &mensagem, QWidget *foco) {
        result.Mensage = mensagem;
        SetFocusSafe(foco);
        return result;
    };
    if (ConsultasDialogo_Codigo(edtMedicamento->text()) < 1) {
        return falha(QStringLiteral("Selectione um medicamento."), edtMedicamento);
    }
    if (cbAdministrar->currentIndex() < 1) {
        return falha(QStringLiteral("Selecione uma via de administração."), cbAdministrar);
    }
    if (cbIntervalo->currentIndex() < 0) {
        return falha(QStringLiteral("Selecione um intervalo de aplicação."), cbIntervalo);
    }
    // Any dose above zero (0,50 ml) is a dose.
    if (!(edtDosagem->Value() > 0)) {
        return falha(QStringLiteral("Informe a dosagem."), edtDosagem);
    }
    // The dose is kept with two decimals: a third is refused, never cut.
    if (const qsizetype virgula = edtDosagem->text().indexOf(QLatin1Char(','));
        virgula >= 0 && edtDosagem->text().size() - virgula - 1 > 2) {
        return falha(QStringLiteral("Informe a dosagem com no máximo duas casas decimais."), edtDosagem);
    }
    if (edtDuracao->Value() < 1) {
        return falha(QStringLiteral("Informe a duração em dias."), edtDuracao);
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchConsultasPrescricao::BtnOkClick()
{
    if (!fDto || !BtnOk->isEnabled()) {
        return;
    }
    if (const TReturnBoolean v = ValidarPrescricao(); v.HasError) {
        ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fDto->IdPrescritor.SetValue(qint32(ConsultasDialogo_Codigo(edtPrescritor->text())));
    fDto->Prescritor.SetValue(TextWithoutBracketCode(edtPrescritor->text()));
    fDto->IdProduto.SetValue(ConsultasDialogo_Codigo(edtMedicamento->text()));
    fDto->Nome.SetValue(TextWithoutBracketCode(edtMedicamento->text()));
    fDto->ModoAdministracao.SetValue(TModoAdmin(cbAdministrar->currentIndex()));
    fDto->IntervaloHoras.SetValue(qint32(ConsultasDialogo_Codigo(cbIntervalo->currentText())));
    // The dose as typed, with its two decimals; whole days (the edit takes no decimals).
    fDto->Dosagem.SetValue(Currency::fromDouble(edtDosagem->Value()).rounded(2));
    fDto->DuracaoDias.SetValue(qint32(std::trunc(edtDuracao->Value())));
    fDto->DhInicio.SetValue(edtInicioTratamento->dateTime());
    if (m_valorMedicamento) {
        fDto->ValUn.SetValue(*m_valorMedicamento);
    }
    done(ResultadoOk);
}
