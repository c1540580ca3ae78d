#include "clinic/ui/uFchInternacaoAcompanhamento.h"

#include "clinic/Blo.SinaisVitais.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uConvert.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/TextHelpersWidgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <cmath>

namespace {

TEditNumericEx *fchInternacaoAcompanhamento_Numero(const char *aNome, int aDecimais)
{
    auto *e = new TEditNumericEx;
    e->setObjectName(QLatin1String(aNome));
    e->SetDecimais(aDecimais);
    return e;
}

TReturnBoolean fchInternacaoAcompanhamento_Falha(const QString &aMensagem, QWidget *aFoco)
{
    TReturnBoolean r;
    r.Clear();
    r.Mensage = aMensagem;
    SetFocusSafe(aFoco);
    return r;
}

} // namespace

TfchInternacaoAcompanhamento::TfchInternacaoAcompanhamento(QWidget *parent)
    : TfchConsultasDialogo(parent, QStringLiteral("Ficha de acompanhamento"))
{
    setObjectName(QStringLiteral("fchInternacaoAcompanhamento"));
    edtDataHora = new TDateEditEx;
    edtDataHora->setObjectName(QStringLiteral("edtDataHora"));
    edtDataHora->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    edtResponsavel = new TButtonEditEx;
    edtResponsavel->setObjectName(QStringLiteral("edtResponsavel"));
    edtResponsavel->setReadOnly(true);
    cbNivelDor = new TComboBoxEx2;
    cbNivelDor->setObjectName(QStringLiteral("cbNivelDor"));
    edtPeso = fchInternacaoAcompanhamento_Numero("edtPeso", 3);
    edtTemperatura = fchInternacaoAcompanhamento_Numero("edtTemperatura", 1);
    edtPressaoSistolica = fchInternacaoAcompanhamento_Numero("edtPressaoSistolica", 1);
    edtPressaoDiastolica = fchInternacaoAcompanhamento_Numero("edtPressaoDiastolica", 1);
    edtFreqCard = fchInternacaoAcompanhamento_Numero("edtFreqCard", 0);
    mObservacoes = new QPlainTextEdit;
    mObservacoes->setObjectName(QStringLiteral("mObservacoes"));
    mObservacoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mObservacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QHBoxLayout *l1 = Linha();
    Item(l1, QStringLiteral("liDataHora"), QStringLiteral("Data Hora"), edtDataHora);
    Item(l1, QStringLiteral("liResponsavel"), QStringLiteral("Responsável"), edtResponsavel);
    Item(l1, QStringLiteral("liNivelDor"), QStringLiteral("Nível de Dor"), cbNivelDor);
    QHBoxLayout *l2 = Linha();
    Item(l2, QStringLiteral("liPeso"), QStringLiteral("Peso"), edtPeso);
    Item(l2, QStringLiteral("liTemperatura"), QStringLiteral("Temp."), edtTemperatura);
    Item(l2, QStringLiteral("liPressaoSistolica"), QStringLiteral("P. Sistólica"), edtPressaoSistolica);
    Item(l2, QStringLiteral("liPressaoDiastolica"), QStringLiteral("P. Diastólica"), edtPressaoDiastolica);
    Item(l2, QStringLiteral("liFreqCard"), QStringLiteral("Freq. Card."), edtFreqCard);
    QHBoxLayout *l3 = Linha();
    Item(l3, QStringLiteral("liObservacoes"), QStringLiteral("Observações"), mObservacoes);
    Concluir();
    BtnOk->setText(QStringLiteral("Salvar"));
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnCancel->setText(QStringLiteral("Cancelar"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    resize(594, 271);

    QStringList niveis;
    TConvert<DtoAcompanhamento::TNivelDor>::PopulateListEnum(niveis);
    cbNivelDor->SetItems(niveis);

    LigarBusca(edtResponsavel, "edtResponsavelPropertiesButtonClick",
               [this] { edtResponsavelPropertiesButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { Proteger("BtnOkClick", [this] { BtnOkClick(); }); });
}

TfchInternacaoAcompanhamento::~TfchInternacaoAcompanhamento() = default;

void TfchInternacaoAcompanhamento::SetDto(TAcompanhamento *aDto)
{
    fDto = aDto;
    m_sinais = nullptr;
    m_sinaisProprios.reset();
    m_falhaLeitura = false;
    if (!fDto) {
        return;
    }
    if (fDto->DataHora.Value().isValid()) {
        edtDataHora->setDateTime(fDto->DataHora.Value());
    }
    edtResponsavel->setText(QLatin1Char('[') + QString::number(fDto->IdResponsavel.Value()) + QStringLiteral("] ") +
                            fDto->Responsavel.Value());
    cbNivelDor->SetItemIndex(int(fDto->NivelDor.Value()));
    mObservacoes->setPlainText(fDto->Obs.Value());
    if (SinaisVitais) {
        m_sinais = SinaisVitais;
    } else {
        BloSinaisVitais::TSinaisVitaisBlo blo(fConector);
        TReturnCustom<TSinaisVitais> r = blo.SelectById(fDto->IdSinalVital.Value());
        if (r.HasError) {
            m_falhaLeitura = true;
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        m_sinaisProprios = std::make_unique<TSinaisVitais>();
        if (r.Value) {
            m_sinaisProprios->Assign(*r.Value);
        }
        m_sinais = m_sinaisProprios.get();
    }
    edtPeso->SetValue(m_sinais->Peso.Value().toDouble());
    edtTemperatura->SetValue(m_sinais->Temp.Value().toDouble());
    edtPressaoSistolica->SetValue(m_sinais->PressaoSis.Value().toDouble());
    edtPressaoDiastolica->SetValue(m_sinais->PressaoDia.Value().toDouble());
    edtFreqCard->SetValue(m_sinais->FC.Value());
}

TReturnBoolean TfchInternacaoAcompanhamento::ValidarAcompanhamento()
{
    const QDateTime hoje((Hoje ? Hoje() : QDate::currentDate()), QTime(0, 0));
    const QDateTime l1 = hoje.addMonths(-12);
    const QDateTime l2 = hoje.addMonths(24);
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    const QDateTime dataHora = edtDataHora->dateTime();
    if (dataHora < l1) {
        return fchInternacaoAcompanhamento_Falha(QStringLiteral("A data do eve ser maior que ") + l1.toString(formato),
                                                 edtDataHora);
    }
    if (dataHora > l2) {
        return fchInternacaoAcompanhamento_Falha(QStringLiteral("A data do deve ser menor que ") + l2.toString(formato),
                                                 edtDataHora);
    }
    if (ConsultasDialogo_Codigo(edtResponsavel->text()) < 1) {
        return fchInternacaoAcompanhamento_Falha(QStringLiteral("Selecione um responsavel"), edtResponsavel);
    }
    const TCaixasSinais caixas{edtPeso, edtTemperatura, edtFreqCard, edtPressaoSistolica, edtPressaoDiastolica};
    if (const auto v = BloSinaisVitais::ConferirSinaisVitais(ConsultasDialogo_Sinais(caixas)); !v.Aceita()) {
        return fchInternacaoAcompanhamento_Falha(v.Mensagem, ConsultasDialogo_CaixaSinal(v.Sinal, caixas));
    }
    TReturnBoolean r;
    r.Clear();
    r.HasError = false;
    r.Value = true;
    return r;
}

void TfchInternacaoAcompanhamento::SalvarSinaisVitais(TSinaisVitais &aSinais)
{
    aSinais.IdPet.SetValue(IdPet);
    aSinais.DataHora.SetValue(edtDataHora->dateTime());
    aSinais.Peso.SetValue(Currency::fromDouble(edtPeso->Value()));
    aSinais.Temp.SetValue(Currency::fromDouble(edtTemperatura->Value()));
    aSinais.PressaoSis.SetValue(Currency::fromDouble(edtPressaoSistolica->Value()).rounded(1));
    aSinais.PressaoDia.SetValue(Currency::fromDouble(edtPressaoDiastolica->Value()).rounded(1));
    aSinais.FC.SetValue(qint32(std::trunc(edtFreqCard->Value())));
}

void TfchInternacaoAcompanhamento::BtnOkClick()
{
    if (!fDto || !BtnOk->isEnabled()) {
        return;
    }
    if (const TReturnBoolean v = ValidarAcompanhamento(); v.HasError) {
        ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
        return;
    }
    if (m_falhaLeitura || !m_sinais) {
        ShowMessageBox(QStringLiteral("Os sinais vitais deste acompanhamento não puderam ser lidos; "
                                      "feche a ficha e tente novamente."),
                       windowTitle(), MsgFlags::Information);
        return;
    }
    SalvarSinaisVitais(*m_sinais);
    const QString responsavel = edtResponsavel->text();
    fDto->IdResponsavel.SetValue(qint32(ConsultasDialogo_Codigo(responsavel)));
    fDto->Responsavel.SetValue(TextWithoutBracketCode(responsavel).trimmed());
    fDto->DataHora.SetValue(edtDataHora->dateTime());
    fDto->NivelDor.SetValue(DtoAcompanhamento::TNivelDor(qMax(0, cbNivelDor->currentIndex())));
    fDto->Obs.SetValue(mObservacoes->toPlainText());
    done(ResultadoOk);
}

void TfchInternacaoAcompanhamento::edtResponsavelPropertiesButtonClick()
{
    if (!edtResponsavel->Button()->isEnabled() || !edtResponsavel->isEnabled()) {
        return;
    }
    if (PesquisarFuncionario(edtResponsavel)) {
        SetFocusSafe(cbNivelDor);
    }
}
